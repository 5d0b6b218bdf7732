#!/usr/bin/env bash
# MELDOR_STATUS=strict (in any case, blanks around it do not count): a run
# that ends with one of its messages instead of a listing exits 2; a
# listing, the usage text and a failure of the host keep their statuses.
# The listing and the screen are those of the same run without the
# variable. Any other value changes no status, and a line in front of the
# screen says that it asks for nothing.
#
#   strict_status.sh MELDOR EXAMPLES_DIR
set -u
meldor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$examples/DEMO.DAT" DEMO.DAT
printf 'XX\r\n' >BAD.DAT
printf 'CCTRL-BASIC\n1\n1\n' >UNIX.DAT
printf '\0\0\0\0\1' >PROG.BIN
failed=0

# name | argument (none: no argument) | standard output | status when strict
cases='missing file|NOSUCH|out|2
bad file|BAD|out|2
Unix line ends|UNIX|out|2
a value out of range|X|out|2
complete listing|DEMO|out|0
usage text||out|0
help|--help|out|0
listing into a full device|PROG.BIN|/dev/full|1'
printf 'CCTRL-BASIC\r\n1\r\n40000\r\n' >X.DAT

run() {  # VALUE ARGUMENT OUTPUT: runs with MELDOR_STATUS=VALUE (none: unset)
  local value=$1 argument=$2 output=$3 environment=(LC_ALL=C)
  [ "$value" = none ] || environment+=("MELDOR_STATUS=$value")
  [ "$output" = out ] && output=$work/stdout.$value
  if [ -n "$argument" ]; then
    env -i PATH="$PATH" "${environment[@]}" "$meldor" "$argument" >"$output" 2>"screen.$value" </dev/null
  else
    env -i PATH="$PATH" "${environment[@]}" "$meldor" >"$output" 2>"screen.$value" </dev/null
  fi
  echo $?
}

while IFS='|' read -r name argument output strict; do
  rm -f stdout.* screen.*
  plain=$strict
  [ "$strict" = 2 ] && plain=0
  for value in none strict STRICT ' Strict ' strictly 1; do
    status=$(run "$value" "$argument" "$output")
    expected=$plain
    case $value in [sS][tT][rR][iI][cC][tT] | ' Strict ') expected=$strict ;; esac
    if [ "$status" != "$expected" ]; then
      echo "FAIL: $name, MELDOR_STATUS=$value: status $status, expected $expected"
      failed=1
    fi
    # The screen without the variable, behind the line about a value that
    # asks for nothing; compared without carriage returns.
    { case $value in
        strictly | 1) printf 'meldor: MELDOR_STATUS kennt nur den Wert strict, nicht %s\n' "$value" ;;
      esac
      cat screen.none; } | tr -d '\r' >screen.expected
    if [ "$value" != none ] && ! tr -d '\r' <"screen.$value" | cmp -s - screen.expected; then
      echo "FAIL: $name, MELDOR_STATUS=$value: the screen is not the one without it"
      failed=1
    fi
    if [ "$output" = out ] && [ "$value" != none ] && ! cmp -s "stdout.$value" stdout.none; then
      echo "FAIL: $name, MELDOR_STATUS=$value: the listing differs from the one without it"
      failed=1
    fi
  done
  echo "$name: strict $strict, otherwise $plain"
done <<<"$cases"
exit $failed
