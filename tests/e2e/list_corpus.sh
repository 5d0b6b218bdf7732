#!/usr/bin/env bash
# Lists every DAT file of a folder of real compiler output and checks that
# each is read without complaint and listed: the summary line gives the
# length line's count, no format message appears, the listing starts at 0004
# and the run ends with Programmende.
#
#   list_corpus.sh MELDOR FOLDER
set -u
meldor=$1
folder=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
count=0
for file in "$folder"/*.DAT; do
  name=$(basename "$file")
  count=$((count + 1))
  if ! (cd "$folder" && LC_ALL=C "$meldor" "$name" >"$out/listing" 2>"$out/screen"); then
    echo "$name: exit status not 0"; failed=1; continue
  fi
  sed -i "s/\r$//" "$out/screen"  # the screen of the Windows build ends lines with CR LF
  length=$(sed -n 2p "$file" | tr -d '\r ')
  if ! grep -q "^Es wurden $length Byte CCONTROL-Code eingelesen\.$" "$out/screen"; then
    echo "$name: no summary line for $length bytes"; failed=1
  fi
  if grep -q -e 'Falsches' -e 'Fehlerhaftes' "$out/screen"; then
    echo "$name: a format message"; failed=1
  fi
  if ! tail -n 1 "$out/screen" | grep -q '^Programmende\.$'; then
    echo "$name: no Programmende."; failed=1
  fi
  if [ "$length" -gt 0 ] && [ "$(head -c 6 "$out/listing")" != "0004: " ]; then
    echo "$name: the listing does not start at 0004"; failed=1
  fi
done
echo "$count files listed"
[ "$count" -gt 0 ] || failed=1
exit $failed
