#!/usr/bin/env bash
# Whole-process timing: meldor listing a program of the largest size (32767
# bytes, the demo program's token mix repeated) from a BIN, a DAT and a
# CODE.TXT file into a file, against cat copying the finished listing into a
# file (the floor: the same bytes written by the simplest program) and xxd
# dumping the same BIN file. Prints medians over the runs, the ratios, and
# the peak memory of each listing run.
#
#   bench/whole_process.sh [MELDOR] [RUNS]
# MELDOR defaults to build/release/meldor (cmake --workflow --preset example
# builds it). Uses hyperfine when installed, else repeated /usr/bin/time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
meldor=$(realpath "${1:-$here/build/release/meldor}")
runs=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The inputs, all holding the same 32767 program bytes.
demo_bytes=$(tail -c +5 "$here/examples/DEMO.BIN" | od -An -v -tu1 | tr -s ' \n' ' ')
read -r -a demo <<<"$demo_bytes"
program=()
while [ ${#program[@]} -lt 32767 ]; do program+=("${demo[@]}"); done
program=("${program[@]:0:32767}")
{
  printf '\0\0\0\0'
  printf '%s\n' "${program[@]}" | awk '{ printf "%c", $1 }'
} >MAX.BIN
{
  printf 'CCTRL-BASIC\r\n32767\r\n'
  printf '%s\n' "${program[@]}" | awk '{ printf "%d ", $1; if (NR % 32 == 0) printf "\r\n" } END { printf "\r\n" }'
} >MAX.DAT
printf '%s\n' "${program[@]}" | awk '{ printf "%d ", $1 } END { printf "\r\n" }' >CODE.TXT
LC_ALL=C "$meldor" MAX.BIN >listing.txt 2>/dev/null
for input in MAX.DAT CODE.TXT; do
  LC_ALL=C "$meldor" "$input" 2>/dev/null | cmp -s - listing.txt ||
    { echo "the listing of $input differs from that of MAX.BIN"; exit 1; }
done
echo "program: 32767 bytes, listing: $(wc -c <listing.txt) bytes in $(wc -l <listing.txt) lines"

names=("meldor MAX.BIN" "meldor MAX.DAT" "meldor CODE.TXT" "cat listing.txt" "xxd MAX.BIN")
commands=("$meldor MAX.BIN" "$meldor MAX.DAT" "$meldor CODE.TXT" "cat listing.txt" "xxd MAX.BIN")
medians=()
if command -v hyperfine >/dev/null; then
  echo "timing: hyperfine, $runs runs each, output into a file, no shell"
  # A first round that is thrown away: the first commands of a cold run
  # otherwise pay for the machine waking up.
  hyperfine -N --runs 100 --output=./out "${commands[@]}" >/dev/null 2>&1
  hyperfine -N --warmup 50 --runs "$runs" --output=./out --export-json times.json \
    "${commands[@]}" >/dev/null 2>&1
  mapfile -t medians < <(python3 -c '
import json, statistics
for r in json.load(open("times.json"))["results"]:
    print("%.4f" % (statistics.median(r["times"]) * 1000))' 2>/dev/null ||
    sed -n 's/.*"median": \([0-9.e-]*\).*/\1/p' times.json | awk '{ printf "%.4f\n", $1 * 1000 }')
else
  echo "timing: /usr/bin/time, $runs runs each, output into a file"
  for command in "${commands[@]}"; do
    for ((i = 0; i < runs; i++)); do
      /usr/bin/time -f %e -a -o "t.$i" sh -c "exec $command >out 2>/dev/null" 2>/dev/null || true
    done
    medians+=("$(cat t.* | sort -n | awk '{ a[NR] = $1 } END { printf "%.4f", a[int((NR + 1) / 2)] * 1000 }')")
    rm -f t.*
  done
fi

printf '\n%-18s %12s\n' "command" "median ms"
for i in "${!names[@]}"; do printf '%-18s %12s\n' "${names[$i]}" "${medians[$i]}"; done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "meldor MAX.BIN / cat listing:   $(ratio "${medians[0]}" "${medians[3]}")  (at most 2)"
echo "meldor MAX.BIN / xxd MAX.BIN:   $(ratio "${medians[0]}" "${medians[4]}")  (below 1)"
echo "meldor MAX.DAT / meldor MAX.BIN: $(ratio "${medians[1]}" "${medians[0]}")  (at most 1.5)"
echo "meldor CODE.TXT / meldor MAX.BIN: $(ratio "${medians[2]}" "${medians[0]}")  (at most 1.5)"
echo
for input in MAX.BIN MAX.DAT CODE.TXT; do
  /usr/bin/time -v -o mem.txt "$meldor" "$input" >out 2>/dev/null
  echo "peak memory, meldor $input: $(sed -n 's/^\s*Maximum resident set size (kbytes): //p' mem.txt) KiB"
done
