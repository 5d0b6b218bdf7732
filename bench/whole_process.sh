#!/usr/bin/env bash
# Whole-process timing against the floor. meldor lists programs of 1 KiB
# (1024 bytes) and of the largest size (32767 bytes), each from a BIN, a DAT
# and a CODE.TXT file, into a file:
#   real  the token mix of real programs with operands drawn widely
#         (bench/make_program.cpp, fixed seed): what a user lists;
#   demo  the demo program repeated to the size, whose few distinct lines
#         recur again and again: the best case.
# Beside each run goes the floor (bench/floor.c), a static C program that
# reads the same input file whole and writes as many bytes as meldor writes:
# the least that any lister does. With a second build (BASELINE) each round
# runs that too, on the same input. The programs run in turn, in rounds whose
# order rotates, so that a drift of the machine's speed meets all alike.
# Prints each median wall time, meldor over the floor (and the baseline over
# the floor), the median of the rounds' ratios of meldor over the baseline,
# the same for an empty program (the start alone) and the peak memory of
# each listing run.
#
#   bench/whole_process.sh [MELDOR] [ROUNDS] [BASELINE]
# MELDOR defaults to build/release/meldor (cmake --workflow --preset example
# builds it), ROUNDS to 300. Needs a C and a C++ compiler (cc with a static C
# library, c++), python3 and /usr/bin/time. The locale is C.UTF-8, as on a
# plain Debian system.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
meldor=$(realpath "${1:-$here/build/release/meldor}")
pairs=${2:-300}
baseline=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

cc -O2 -static -o floor "$here/bench/floor.c"
c++ -std=c++20 -O2 -I "$here" -o make_program "$here/bench/make_program.cpp" "$here"/decoder/*.cpp

# One program as BIN, DAT (32 values a line) and CODE.TXT, and its listing.
write_inputs() {  # folder (holding PROG.BIN)
  local bytes size
  bytes=$(tail -c +5 "$1/PROG.BIN" | od -An -v -tu1)
  size=$(($(wc -c <"$1/PROG.BIN") - 4))
  {
    printf 'CCTRL-BASIC\r\n%d\r\n' "$size"
    echo "$bytes" | tr -s ' \n' '\n' | sed '/^$/d' |
      awk '{ printf "%d ", $1; if (NR % 32 == 0) printf "\r\n" } END { printf "\r\n" }'
  } >"$1/PROG.DAT"
  echo "$bytes" | tr -s ' \n' '\n' | sed '/^$/d' |
    awk '{ printf "%d ", $1 } END { printf "\r\n" }' >"$1/CODE.TXT"
  "$meldor" "$1/PROG.BIN" >"$1/listing.txt" 2>/dev/null
  for program in "$meldor" $baseline; do
    for input in PROG.BIN PROG.DAT CODE.TXT; do
      "$program" "$1/$input" 2>/dev/null | cmp -s - "$1/listing.txt" ||
        { echo "$program: the listing of $1/$input differs from that of $meldor $1/PROG.BIN"; exit 1; }
    done
  done
  echo "$1: listing of $(wc -c <"$1/listing.txt") bytes in $(wc -l <"$1/listing.txt") lines"
}
demo=$(tail -c +5 "$here/examples/DEMO.BIN" | od -An -v -tu1 | tr -s ' \n' ' ')
for size in 1024 32767; do
  name=$(((size + 1) / 1024))k
  mkdir -p "real-$name" "demo-$name"
  ./make_program "$size" 1 >"real-$name/PROG.BIN"
  program=()
  while [ ${#program[@]} -lt "$size" ]; do program+=($demo); done
  { printf '\0\0\0\0'; printf '%s\n' "${program[@]:0:$size}" | awk '{ printf "%c", $1 }'; } \
    >"demo-$name/PROG.BIN"
  write_inputs "real-$name"
  write_inputs "demo-$name"
done
# An empty program (no code bytes, an empty listing) beside a floor that
# writes nothing: what is left of the ratio is the cost of the start alone.
mkdir -p empty && printf '\0\0\0\0' >empty/PROG.BIN && : >empty/listing.txt

python3 - "$meldor" "$pairs" "$baseline" <<'PY'
import os, statistics, sys, time

meldor, pairs, baseline = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def wall_seconds(argv):
    actions = [(os.POSIX_SPAWN_OPEN, 1, "out", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    return time.perf_counter() - start

inputs = [("empty", "PROG.BIN")] + [(folder, name)
          for folder in ("real-1k", "real-32k", "demo-1k", "demo-32k")
          for name in ("PROG.BIN", "PROG.DAT", "CODE.TXT")]
rows = []
for folder, name in inputs:
    path = folder + "/" + name
    commands = [[meldor, path], ["./floor", path, str(os.path.getsize(folder + "/listing.txt"))]]
    if baseline:
        commands.append([baseline, path])
    for _ in range(20):  # warm-up, not counted
        for command in commands:
            wall_seconds(command)
    times = [[] for _ in commands]
    for i in range(pairs):  # in turn, who goes first rotating
        for k in range(len(commands)):
            j = (i + k) % len(commands)
            times[j].append(wall_seconds(commands[j]))
    vs = None
    if baseline:
        vs = (statistics.median(times[2]) / statistics.median(times[1]),
              statistics.median(a / b for a, b in zip(times[0], times[2])))
    rows.append((folder + " " + name, *(statistics.median(t) for t in times[:2]), vs))

print("\ntiming: %d rounds each, output into a file, median wall times" % pairs)
print("%-18s %10s %10s %7s %s" % ("input", "meldor ms", "floor ms", "ratio",
                                  " baseline ratio  vs baseline" if baseline else ""))
for name, mine, floor, vs in rows:
    print("%-18s %10.4f %10.4f %7.2f %s" % (name, mine * 1000, floor * 1000, mine / floor,
                                            "%15.2f %12.3f" % vs if vs else ""))
PY

echo
for folder in real-1k real-32k demo-1k demo-32k; do
  for input in PROG.BIN PROG.DAT CODE.TXT; do
    /usr/bin/time -v -o mem.txt "$meldor" "$folder/$input" >out 2>/dev/null
    echo "peak memory, meldor $folder $input: $(sed -n 's/^\s*Maximum resident set size (kbytes): //p' mem.txt) KiB"
  done
done
