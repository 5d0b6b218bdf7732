#!/usr/bin/env bash
# A listing into a pipe whose reader has gone ends quietly, as a program
# killed by SIGPIPE (status 141), as `cat` does. A listing that cannot be
# written for any other reason ends with a clear message and exit status 1,
# never silently: into a closed standard output here, into a full device in
# an end-to-end case of its own.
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

LC_ALL=C "$meldor" BIG.BIN 2>screen | head -n 1 >first
status=${PIPESTATUS[0]}
echo "pipe read by head -n 1: exit $status, then: $(tail -n 1 screen)"
printf '\nTarvix-Disassembler V2.00 QZ\nFreie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n\nEingabedatei: "BIG.BIN"\nIch lese die PELKORIN-BIN-Datei "BIG.BIN".\nEs wurden 32767 Byte CCONTROL-Code eingelesen.\n\n' >expected
[ "$status" = 141 ] && cmp -s expected screen && [ "$(cat first)" = $'0004: 00          NOP\r' ] ||
  failed=1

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
