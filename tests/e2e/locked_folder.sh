#!/usr/bin/env bash
# A folder that may not be entered is a failure of the host, named as such
# (status 1), never a file that "does not exist": the file in it exists.
# Run as root, the program runs as the user nobody, whom the folder locks
# out.
#
#   locked_folder.sh MELDOR
set -u
meldor=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work" || exit 1
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
failed=0
mkdir -p locked open/Sub
printf 'CCTRL-BASIC\r\n1\r\n255\r\n' | tee locked/IN.DAT >open/Sub/IN.DAT
chmod 000 locked
# A folder that may be entered but not read: the name as written is found,
# another case of it cannot be.
chmod 311 open/Sub

check() {  # ARGUMENT EXPECTED-LAST-LINE EXPECTED-STATUS
  LC_ALL=C "${as_user[@]}" "$meldor" "$1" >/dev/null 2>screen
  local status=$?
  local last
  last=$(tail -n 1 screen)
  echo "$1: exit $status: $last"
  [ "$status" = "$3" ] && [ "$last" = "$2" ] || failed=1
}
check locked/IN.DAT "meldor: locked: Permission denied" 1
check locked/Sub/IN.DAT "meldor: locked: Permission denied" 1
check open/Sub/IN.DAT "Programmende." 0
check open/Sub/in.dat "meldor: open/Sub: Permission denied" 1
check open/Sub/ABSENT.DAT "meldor: open/Sub: Permission denied" 1
check open/NONE/IN.DAT "Die Datei open/NONE/IN.DAT existiert nicht." 0
exit $failed
