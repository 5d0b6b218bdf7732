#!/usr/bin/env bash
# Whole-process timing against the floor: meldor listing a program of 1 KiB
# (1024 bytes) and one of the largest size (32767 bytes), each from a BIN, a
# DAT and a CODE.TXT file, into a file, and beside each run a static C
# program that only writes the same number of bytes from memory into a file
# (bench/floor.c; nothing that writes the listing can be faster). The two
# run in turn, as pairs, so that a drift of the machine's speed meets both
# alike. Prints each median wall time, the six ratios (meldor over the
# floor), that of an empty program (the start alone) and the peak memory of
# each listing run.
#
#   bench/whole_process.sh [MELDOR] [PAIRS]
# MELDOR defaults to build/release/meldor (cmake --workflow --preset example
# builds it), PAIRS to 300. Needs a C compiler (cc) with a static C library,
# python3 and /usr/bin/time. The locale is C.UTF-8, as on a plain Debian
# system.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
meldor=$(realpath "${1:-$here/build/release/meldor}")
pairs=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

cc -O2 -static -o floor "$here/bench/floor.c"

# The inputs: the demo program's token mix repeated to the size, the same
# bytes as BIN, DAT and CODE.TXT.
demo_bytes=$(tail -c +5 "$here/examples/DEMO.BIN" | od -An -v -tu1 | tr -s ' \n' ' ')
read -r -a demo <<<"$demo_bytes"
write_inputs() {  # size folder
  local program=()
  while [ ${#program[@]} -lt "$1" ]; do program+=("${demo[@]}"); done
  program=("${program[@]:0:$1}")
  mkdir -p "$2"
  {
    printf '\0\0\0\0'
    printf '%s\n' "${program[@]}" | awk '{ printf "%c", $1 }'
  } >"$2/PROG.BIN"
  {
    printf 'CCTRL-BASIC\r\n%d\r\n' "$1"
    printf '%s\n' "${program[@]}" |
      awk '{ printf "%d ", $1; if (NR % 32 == 0) printf "\r\n" } END { printf "\r\n" }'
  } >"$2/PROG.DAT"
  printf '%s\n' "${program[@]}" | awk '{ printf "%d ", $1 } END { printf "\r\n" }' >"$2/CODE.TXT"
  "$meldor" "$2/PROG.BIN" >"$2/listing.txt" 2>/dev/null
  for input in PROG.DAT CODE.TXT; do
    "$meldor" "$2/$input" 2>/dev/null | cmp -s - "$2/listing.txt" ||
      { echo "the listing of $2/$input differs from that of $2/PROG.BIN"; exit 1; }
  done
  echo "program of $1 bytes: listing of $(wc -c <"$2/listing.txt") bytes in $(wc -l <"$2/listing.txt") lines"
}
write_inputs 1024 1k
write_inputs 32767 32k
# An empty program (no code bytes, an empty listing) beside a floor that
# writes nothing: what is left of the ratio is the cost of the start alone.
mkdir -p empty && printf '\0\0\0\0' >empty/PROG.BIN && : >empty/listing.txt

python3 - "$meldor" "$pairs" <<'PY'
import os, statistics, sys, time

meldor, pairs = sys.argv[1], int(sys.argv[2])

def wall_seconds(argv):
    actions = [(os.POSIX_SPAWN_OPEN, 1, "out", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    return time.perf_counter() - start

rows = []
for size in ("empty", "1k", "32k"):
    floor = ["./floor", str(os.path.getsize(size + "/listing.txt"))]
    for name in ("PROG.BIN",) if size == "empty" else ("PROG.BIN", "PROG.DAT", "CODE.TXT"):
        command = [meldor, size + "/" + name]
        for _ in range(20):  # warm-up, not counted
            wall_seconds(command), wall_seconds(floor)
        times, floors = [], []
        for i in range(pairs):  # in turn, who goes first alternating
            if i % 2 == 0:
                times.append(wall_seconds(command)); floors.append(wall_seconds(floor))
            else:
                floors.append(wall_seconds(floor)); times.append(wall_seconds(command))
        rows.append((size + " " + name, statistics.median(times), statistics.median(floors)))

print("\ntiming: %d pairs each, output into a file, median wall times" % pairs)
print("%-14s %12s %12s %7s" % ("input", "meldor ms", "floor ms", "ratio"))
for name, mine, floor in rows:
    print("%-14s %12.4f %12.4f %7.2f" % (name, mine * 1000, floor * 1000, mine / floor))
PY

echo
for size in 1k 32k; do
  for input in PROG.BIN PROG.DAT CODE.TXT; do
    /usr/bin/time -v -o mem.txt "$meldor" "$size/$input" >out 2>/dev/null
    echo "peak memory, meldor $size $input: $(sed -n 's/^\s*Maximum resident set size (kbytes): //p' mem.txt) KiB"
  done
done
