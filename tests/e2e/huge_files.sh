#!/usr/bin/env bash
# Input files of several GiB end the run after reading no more than they
# must, in little memory. Most are sparse files, which cost no disk; the
# cases with a GiB of digits write a real file for the time of the test.
#
#   huge_files.sh MELDOR [MAX_KIB]
# Prints each case's peak memory (from /usr/bin/time -v) and fails when one
# is above MAX_KIB (default 16384) or does not end as it should.
set -u
meldor=$1
max_kib=${2:-16384}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

# check NAME FILE EXPECTED_SCREEN_TAIL: runs the program on FILE.
check() {
  local name=$1 file=$2 expected=$3
  /usr/bin/time -v -o time.txt env LC_ALL=C "$meldor" "$file" >listing 2>screen
  local status=$?
  local kib
  kib=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.txt)
  local seconds
  seconds=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
  printf '%-34s peak %6s KiB  %s s  exit %s\n' "$name" "$kib" "$seconds" "$status"
  if [ "$status" != 0 ]; then echo "  exit status $status"; failed=1; fi
  if [ "$kib" -gt "$max_kib" ]; then echo "  peak memory above $max_kib KiB"; failed=1; fi
  if [ "$(tail -n 1 screen)" != "$expected" ]; then
    echo "  screen ends with: $(tail -n 1 screen)"; echo "  expected:         $expected"; failed=1
  fi
  rm -f "$file"
}

# A binary file of 4 GiB: refused by its length before anything is read.
truncate -s 4G BIG.BIN
check "bin-4-gib-sparse" BIG.BIN \
  "Ich lese die PELKORIN-BIN-Datei \"BIG.BIN\". Falsches Dateiformat, da die Datei mehr als 32767 Byte Programmcode enth$(printf '\x84')lt!"

# A DAT file whose first line never ends: the header test fails at once.
truncate -s 4G NOEND.DAT
check "dat-4-gib-first-line-never-ends" NOEND.DAT \
  "Ich lese die CCBASIC-DAT-Datei \"NOEND.DAT\". Falsches Dateiformat!"

# A DAT file whose one code line is 3 GiB of zero bytes: one field, value 0,
# read to its end (it might hold further values).
printf 'CCTRL-BASIC\r\n2\r\n' >LONG.DAT
truncate -s 3G LONG.DAT
check "dat-3-gib-code-line" LONG.DAT "Programmende."

# A CODE.TXT whose first line is 3 GiB of zero bytes: an unknown character
# at its first byte.
truncate -s 3G CODE.TXT
check "code-txt-3-gib-zero-bytes" CODE.TXT \
  "Ich lese die CCPLUS-TXT-Datei \"CODE.TXT\". Falsches Dateiformat, da unbekannte Zeichen vorhanden!"

# A GiB of digits: as the length line of a DAT file, and as the one value of
# a CODE.TXT line.
{ printf 'CCTRL-BASIC\r\n'; head -c 1G /dev/zero | tr '\0' '7'; printf '\r\n'; } >DIGITS.DAT
check "dat-1-gib-digits-length-line" DIGITS.DAT \
  "Ich lese die CCBASIC-DAT-Datei \"DIGITS.DAT\". Falsches Dateiformat, da die L$(printf '\x84')ngenangabe au$(printf '\xe1')erhalb von -32768 bis 32767 liegt!"
{ head -c 1G /dev/zero | tr '\0' '7'; printf ' \r\n'; } >CODE.TXT
check "code-txt-1-gib-digits" CODE.TXT \
  "Ich lese die CCPLUS-TXT-Datei \"CODE.TXT\". Falsches Dateiformat, da ein Wert gr$(printf '\x94\xe1')er als 32767 ist!"

exit $failed
