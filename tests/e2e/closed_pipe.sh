#!/usr/bin/env bash
# A listing into a pipe whose reader has gone ends with a clear message and
# exit status 1, never silently.
#
#   closed_pipe.sh MELDOR
set -u
meldor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The largest program: its listing is far larger than a pipe holds.
{ printf '\0\0\0\0'; head -c 32767 /dev/zero; } >BIG.BIN
LC_ALL=C "$meldor" BIG.BIN 2>screen | true
status=${PIPESTATUS[0]}
last=$(tail -n 1 screen)
echo "exit $status: $last"
[ "$status" = 1 ] && [ "$last" = "meldor: Standardausgabe: Broken pipe" ]
