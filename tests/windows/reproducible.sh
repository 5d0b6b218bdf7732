#!/usr/bin/env bash
# meldor.exe carries its version resource and no time stamp, so that a
# second build of the same sources in another folder gives the same bytes;
# and the ZIP made with SOURCE_DATE_EPOCH is the same from both builds.
#
#   reproducible.sh SOURCE_DIR BUILD_DIR VERSION TOOLCHAIN_FILE
set -u
source_dir=$1 build_dir=$2 version=$3 toolchain=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

python3 - "$build_dir/meldor.exe" "$version" <<'PY' || failed=1
import re, struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", data, 0x3C)[0]
stamp = struct.unpack_from("<I", data, header + 8)[0]
print("PE time stamp: %d" % stamp)
texts = data.decode("utf-16-le", "ignore") + data[1:].decode("utf-16-le", "ignore")
ok = stamp == 0
for key, value in (("ProductName", "meldor"), ("ProductVersion", sys.argv[2]),
                   ("FileVersion", sys.argv[2]), ("LegalCopyright", "Copyright (c) 2026 The meldor developers")):
    found = re.search(key + "\0+" + re.escape(value), texts)
    print("%s: %s" % (key, "found" if found else "missing"))
    ok = ok and found is not None
sys.exit(0 if ok else 1)
PY

# A second build, of the program alone, in a folder of another name.
second=$work/second-build
cmake -S "$source_dir" -B "$second" --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the second build does not configure"; }
cmake --build "$second" --target meldor -j 4 >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log"; fail "the second build fails"; }
cmp "$build_dir/meldor.exe" "$second/meldor.exe" || fail "two builds of meldor.exe differ"

for tree in "$build_dir" "$second"; do
  name=$(basename "$tree")
  (cd "$tree" && SOURCE_DATE_EPOCH=1700000000 cpack -G ZIP -B "$work/zip-$name" \
    >"$work/cpack-$name.log" 2>&1) || { cat "$work/cpack-$name.log"; fail "cpack in $tree"; }
done
first_zip=$(ls "$work/zip-$(basename "$build_dir")"/meldor-*-win*.zip)
second_zip=$(ls "$work/zip-second-build"/meldor-*-win*.zip)
cmp "$first_zip" "$second_zip" || fail "the two ZIPs differ"
unzip -l "$first_zip"
exit $failed
