#!/usr/bin/env bash
# The manual pages and the README say what the programs do, in a form that
# works: the manual pages render without a warning, no example hands the
# shell a pattern it may refuse, and the README's conversion of Unix line
# ends gives files that the program lists, whichever line ends they had.
#
#   check_docs.sh MELDOR SOURCE_DIR
set -u
meldor=$1
source_dir=$(cd "$2" && pwd)
readme=$source_dir/README.md
man_page=$source_dir/docs/meldor.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for page in "$man_page" "$source_dir/docs/meldor-as.1"; do
  warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "groff -ww -man $page: $warnings"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/page.txt") ||
      fail "man failed on $page"
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
    [ "$page" = "$man_page" ] && cp "$work/page.txt" "$work/man.txt"
  fi
done

# zsh and bash with failglob refuse an unquoted /? that matches nothing.
if grep -nE "meldor +/\?" "$readme" "$man_page"; then
  fail "an example gives /? unquoted"
fi

# The README's command for Unix line ends, run as written.
fix=$(grep -E "^sed '" "$readme")
[ "$(grep -cE "^sed '" "$readme")" = 1 ] || fail "the README should have one sed command"
echo "README: $fix"
if [ -f "$work/man.txt" ] && ! grep -qF "$fix" <(sed 's/^ *//; s/ >/ > /' "$work/man.txt"); then
  fail "the manual page's conversion differs from the README's"
fi
output=${fix##*>}
output=${output// /}  # the file the command writes
cd "$work" || exit 1
list() {  # FILE: the listing, or nothing with a message when it is refused
  LC_ALL=C "$meldor" "$1" 2>"$1.screen"
  grep -q Programmende "$1.screen" || cat "$1.screen"
}
printf 'CCTRL-BASIC\r\n5\r\n1 2 3 4 5\r\n' >dat.crlf
printf '1 2 3 4 5 \r\n' >code.crlf
for kind in dat code; do
  name=$kind/PROG.DAT
  [ "$kind" = code ] && name=code/CODE.TXT
  mkdir -p "$kind"
  cp "$kind.crlf" "$name"
  expected=$(list "$name")
  [ -n "$expected" ] || fail "$kind: no listing of the CR LF file"
  for ends in crlf lf; do
    if [ "$ends" = lf ]; then tr -d '\r' <"$kind.crlf" >PROG.DAT; else cp "$kind.crlf" PROG.DAT; fi
    rm -f "$output"
    eval "$fix"
    mv "$output" "$name"
    actual=$(list "$name")
    [ "$actual" = "$expected" ] || fail "$kind with $ends line ends, converted: $actual"
  done
done
exit $failed
