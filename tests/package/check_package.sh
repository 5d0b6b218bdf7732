#!/usr/bin/env bash
# Builds the .deb and the .tar.gz of a build tree with cpack and checks what
# they hold: the file list (dpkg-deb -c, tar -t) with owners and modes, the
# Debian metadata, and the program itself: a static-pie when linked
# statically, with the shared libraries dpkg-shlibdeps found as Depends
# otherwise.
#
#   check_package.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build_dir=$1
source_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/meldor_"$version"-1_*.deb) || exit 1
tgz=$(ls "$work"/out/meldor-"$version"-*.tar.gz) || exit 1
echo "made $(basename "$deb") and $(basename "$tgz")"

# Mode, owner and name of every entry.
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | sort -k3 >"$work/deb.list"
cat >"$work/deb.expected" <<'LIST'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/meldor
-rwxr-xr-x root/root ./usr/bin/meldor-as
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/meldor/
-rw-r--r-- root/root ./usr/share/doc/meldor/LICENSE
-rw-r--r-- root/root ./usr/share/doc/meldor/README.md
-rw-r--r-- root/root ./usr/share/doc/meldor/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/meldor/copyright
-rw-r--r-- root/root ./usr/share/doc/meldor/listing.schema.json
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/meldor
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/meldor-as.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/meldor.1.gz
LIST
diff -u "$work/deb.expected" "$work/deb.list" || fail "the .deb holds other files"

tar -tzf "$tgz" | sed 's|^[^/]*/||' | sort >"$work/tgz.list"
printf '%s\n' "" bin/ bin/meldor bin/meldor-as share/ share/doc/ share/doc/meldor/ \
  share/doc/meldor/LICENSE share/doc/meldor/README.md share/doc/meldor/listing.schema.json \
  share/man/ share/man/man1/ share/man/man1/meldor.1.gz share/man/man1/meldor-as.1.gz |
  sed '/^$/d' | sort >"$work/tgz.expected"
diff -u "$work/tgz.expected" "$work/tgz.list" || fail "the .tar.gz holds other files"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = meldor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | head -n 1)" = "lister for C-Control/BASIC byte code" ] ||
  fail "Description: $(field Description | head -n 1)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/meldor
[ "$("$program" --version | head -n 1)" = "meldor $version" ] || fail "the packaged program's version"
[ "$("$work/root/usr/bin/meldor-as" --version | head -n 1)" = "meldor-as $version" ] ||
  fail "the packaged meldor-as's version"
for page in meldor meldor-as; do
  zcat "$work/root/usr/share/man/man1/$page.1.gz" | cmp -s - "$source_dir/docs/$page.1" ||
    fail "the packaged manual page of $page"
done
# The packaged meldor-as gives the demo's program back from its annotated
# listing.
MELDOR_LISTING=annotated "$program" "$source_dir/examples/DEMO.DAT" >"$work/DEMO.ANN" 2>/dev/null
"$work/root/usr/bin/meldor-as" -o "$work/DEMO.BIN" "$work/DEMO.ANN" >/dev/null 2>&1 &&
  cmp -s "$work/DEMO.BIN" "$source_dir/examples/DEMO.BIN" || fail "the packaged meldor-as"
for binary in "$program" "$work/root/usr/bin/meldor-as"; do
  readelf -h "$binary" | grep -q 'Type: *DYN' || fail "not position-independent: $binary"
done
if readelf -d "$program" | grep -q NEEDED; then
  echo "dynamic program, Depends: $(field Depends)"
  [[ "$(field Depends)" == *libc6* ]] || fail "Depends lacks the C library: $(field Depends)"
else
  echo "static program: $(file -b "$program" | cut -d, -f1,4)"
  for binary in "$program" "$work/root/usr/bin/meldor-as"; do
    file -b "$binary" | grep -q 'static-pie linked' || fail "not a static-pie: $(file -b "$binary")"
  done
  [ -z "$(field Depends)" ] || fail "a static program depends on nothing: $(field Depends)"
  # It carries the C library and the C++ runtime: their source packages.
  echo "Built-Using: $(field Built-Using)"
  [[ "$(field Built-Using)" =~ ^glibc\ \(=\ [^\)]+\),\ gcc-[0-9]+\ \(=\ [^\)]+\)$ ]] ||
    fail "Built-Using: $(field Built-Using)"
fi

# Debian's hardening: relocations read-only and bound at the start, in the
# program's headers; and every source of the product compiled with the
# protected stack, probed stack growth and the checked buffer functions
# (hardening-check reads these from the symbols of a dynamic program, which
# a static one does not have).
if grep -q '^MELDOR_HARDENING:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  for binary in "$program" "$work/root/usr/bin/meldor-as"; do
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "no read-only relocations (GNU_RELRO): $binary"
    readelf -dW "$binary" | grep -qE 'BIND_NOW|Flags:.* NOW' ||
      fail "no immediate binding (BIND_NOW): $binary"
  done
  python3 - "$build_dir/compile_commands.json" <<'PY' || fail "sources compiled without hardening"
import json, re, sys
bad = []
for entry in json.load(open(sys.argv[1])):
    source = entry["file"]
    if not re.search(r"/(decoder|analysis|assembler|driver|sources|platform|hosts)/", source):
        continue
    command = entry.get("command") or " ".join(entry.get("arguments", []))
    missing = [flag for flag in ("-fstack-protector-strong", "-fstack-clash-protection",
                                 "-D_FORTIFY_SOURCE=2") if flag not in command.split()]
    if missing:
        bad.append("%s: %s" % (source, " ".join(missing)))
print("\n".join(bad) if bad else "every product source compiled with the hardening flags")
sys.exit(1 if bad else 0)
PY
fi
exit $failed
