#!/usr/bin/env bash
# Whole-process timing against the floor. meldor lists programs of 1 KiB
# (1024 bytes) and of the largest size (32767 bytes), each from a BIN, a DAT
# and a CODE.TXT file, into a file and into /dev/null:
#   real  the token mix of real programs with operands drawn widely
#         (bench/make_program.cpp, fixed seed): what a user lists;
#   code  with a folder of DAT files (DATS), their programs one after
#         another, as often as it takes to fill the size, fills of more
#         than eight NOPs left out: real code;
#   demo  the demo program repeated to the size, whose few distinct lines
#         recur again and again: the best case.
# Beside each run goes the floor (bench/floor.c), a static C program that
# reads the same input file whole and writes as many bytes as meldor writes:
# the least that any lister does. With a second build (BASELINE) each round
# runs that too, on the same input. The programs run in turn, in rounds whose
# order rotates, so that a drift of the machine's speed meets all alike.
# Prints each median wall time, the median of the rounds' ratios of meldor
# over the floor (and of the baseline over the floor), the median of the
# rounds' ratios of meldor over the baseline, the same for an empty program
# (the start alone) and the peak memory of each listing run.
#
#   bench/whole_process.sh [MELDOR] [ROUNDS] [BASELINE] [DATS]
# MELDOR defaults to build/release/meldor (cmake --workflow --preset example
# builds it), ROUNDS to 300; BASELINE may be given as "" to name DATS alone.
# INPUTS, when set, is a pattern (Python's re) that the names of the runs
# to time must contain ("real-32k", "null.*32k"). Needs a C and a C++
# compiler (cc with a static C library, c++), python3 and /usr/bin/time. The
# locale is C.UTF-8, as on a plain Debian system.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
meldor=$(realpath "${1:-$here/build/release/meldor}")
pairs=${2:-300}
baseline=${3:+$(realpath "$3")}
dats=${4:+$(realpath "$4")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

# Every program runs from a copy in the work folder: a file just written by
# the linker started a tenth slower than a copy of it on the machine where
# this was measured (ext4), which a build folder would lend one program and
# not the other.
cc -O2 -static -o floor.linked "$here/bench/floor.c"
cp floor.linked floor
cp "$meldor" meldor
meldor=$work/meldor
if [ -n "$baseline" ]; then
  cp "$baseline" baseline
  baseline=$work/baseline
fi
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
# The programs of the DAT files in folder $1, one after another, without
# fills of more than eight zero bytes (NOP), repeated to $2 bytes, as a BIN
# file.
real_code() {
  python3 - "$1" "$2" <<'PY'
import pathlib, re, sys
code = bytearray()
for dat in sorted(pathlib.Path(sys.argv[1]).glob("*.DAT")):
    lines = dat.read_bytes().split(b"\r\n")
    count = int(lines[1])
    values = [int(v) for line in lines[2:] for v in line.split()][:count]
    code += re.sub(b"\\0{9,}", b"", bytes(values))
size = int(sys.argv[2])
sys.stdout.buffer.write(b"\0" * 4 + (code * (size // len(code) + 1))[:size])
PY
}
demo=$(tail -c +5 "$here/examples/DEMO.BIN" | od -An -v -tu1 | tr -s ' \n' ' ')
kinds="real demo"
[ -n "$dats" ] && kinds="real code demo"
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
  if [ -n "$dats" ]; then
    mkdir -p "code-$name"
    real_code "$dats" "$size" >"code-$name/PROG.BIN"
    write_inputs "code-$name"
  fi
done
# An empty program (no code bytes, an empty listing) beside a floor that
# writes nothing: what is left of the ratio is the cost of the start alone.
mkdir -p empty && printf '\0\0\0\0' >empty/PROG.BIN && : >empty/listing.txt

python3 - "$meldor" "$pairs" "$baseline" "$kinds" <<'PY'
import os, re, statistics, sys, time

meldor, pairs, baseline, kinds = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4].split()
wanted = re.compile(os.environ.get("INPUTS", ""))

def wall_seconds(argv, output):
    actions = [(os.POSIX_SPAWN_OPEN, 1, output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    return time.perf_counter() - start

inputs = [("empty", "PROG.BIN")] + [(kind + "-" + size, name)
          for size in ("1k", "32k") for kind in kinds
          for name in ("PROG.BIN", "PROG.DAT", "CODE.TXT")]
runs = [(target, folder, name) for target in ("file", "null") for folder, name in inputs
        if wanted.search(target + " " + folder + " " + name)]
rows = []
for target, folder, name in runs:
    path = folder + "/" + name
    output = "out" if target == "file" else os.devnull
    commands = [[meldor, path], ["./floor", path, str(os.path.getsize(folder + "/listing.txt"))]]
    if baseline:
        commands.append([baseline, path])
    for _ in range(20):  # warm-up, not counted
        for command in commands:
            wall_seconds(command, output)
    times = [[] for _ in commands]
    for i in range(pairs):  # in turn, who goes first rotating
        for k in range(len(commands)):
            j = (i + k) % len(commands)
            times[j].append(wall_seconds(commands[j], output))
    def ratio(a, b):
        return statistics.median(x / y for x, y in zip(times[a], times[b]))
    vs = (ratio(2, 1), ratio(0, 2)) if baseline else None
    rows.append((target + " " + folder + " " + name, statistics.median(times[0]),
                 statistics.median(times[1]), ratio(0, 1), vs))

print("\ntiming: %d rounds each, median wall times, medians of the rounds' ratios" % pairs)
print("%-23s %10s %10s %7s %s" % ("output input", "meldor ms", "floor ms", "ratio",
                                  " baseline ratio  vs baseline" if baseline else ""))
for name, mine, floor, ratio, vs in rows:
    print("%-23s %10.4f %10.4f %7.3f %s" % (name, mine * 1000, floor * 1000, ratio,
                                            "%15.3f %12.3f" % vs if vs else ""))
PY

echo
for folder in $(for kind in $kinds; do echo "$kind-1k $kind-32k"; done); do
  for input in PROG.BIN PROG.DAT CODE.TXT; do
    /usr/bin/time -v -o mem.txt "$meldor" "$folder/$input" >out 2>/dev/null
    echo "peak memory, meldor $folder $input: $(sed -n 's/^\s*Maximum resident set size (kbytes): //p' mem.txt) KiB"
  done
done
