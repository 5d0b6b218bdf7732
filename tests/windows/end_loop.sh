#!/usr/bin/env bash
# Runs the Windows program under wine many times on one DAT file and counts
# how its runs end. A run that wrote its whole listing and its closing
# message must end with status 0; a run that wrote nothing at all is wine
# failing to start the program, and is counted apart.
#
#   end_loop.sh MELDOR_WINE DAT_FILE EXPECTED_LISTING RUNS
set -u
meldor=$1 dat=$2 expected=$3 runs=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
complete=0 not_started=0 failed=0
for ((i = 1; i <= runs; i++)); do
  "$meldor" "$dat" >"$work/out" 2>"$work/screen" </dev/null
  status=$?
  if cmp -s "$work/out" "$expected" && grep -q 'Programmende\.' "$work/screen"; then
    if [ "$status" = 0 ]; then
      complete=$((complete + 1))
      continue
    fi
    echo "run $i: complete output, status $status"
  elif [ ! -s "$work/out" ] && [ ! -s "$work/screen" ]; then
    not_started=$((not_started + 1))
    echo "run $i: no output at all, status $status"
    continue
  else
    echo "run $i: output cut short, status $status"
  fi
  failed=$((failed + 1))
  cp "$work/out" "$work/screen" . 2>/dev/null || true
done
echo "runs: $runs, complete with status 0: $complete, not started by wine: $not_started, other ends: $failed"
[ "$failed" = 0 ]
