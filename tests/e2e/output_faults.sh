#!/usr/bin/env bash
# A listing that cannot be written ends with a clear message and exit
# status 1, never silently: into a pipe whose reader has gone, and into a
# closed standard output. (A full device is an end-to-end case of its own.)
#
#   output_faults.sh MELDOR
set -u
meldor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
# The largest program: its listing is far larger than a pipe holds.
{ printf '\0\0\0\0'; head -c 32767 /dev/zero; } >BIG.BIN

LC_ALL=C "$meldor" BIG.BIN 2>screen | true
status=${PIPESTATUS[0]}
last=$(tail -n 1 screen)
echo "pipe without reader: exit $status: $last"
[ "$status" = 1 ] && [ "$last" = "meldor: Standardausgabe: Broken pipe" ] || failed=1

LC_ALL=C "$meldor" BIG.BIN 2>screen >&-
status=$?
last=$(tail -n 1 screen)
echo "closed standard output: exit $status: $last"
[ "$status" = 1 ] && [ "$last" = "meldor: Standardausgabe: Bad file descriptor" ] || failed=1

# Nothing to list: a closed standard output is no failure then.
LC_ALL=C "$meldor" 2>screen >&-
status=$?
echo "closed standard output, usage only: exit $status"
[ "$status" = 0 ] || failed=1
exit $failed
