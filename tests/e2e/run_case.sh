#!/usr/bin/env bash
# Runs the built program on one case and compares its standard output, its
# screen output (standard error) and its exit status byte for byte with the
# case's expected files.
#
#   run_case.sh MELDOR CASE_DIR [windows]
#
# A case folder holds:
#   args             one program argument per line (no file: no arguments)
#   files/           copied into a fresh work folder, the program's current
#                    folder; NAME.hex becomes NAME with those bytes
#   setup            optional bash lines run in the work folder first
#   cwd              optional folder below the work folder to run in
#   env              optional VAR=value lines (LC_ALL=C otherwise)
#   stdout           optional file to send standard output to (/dev/full)
#   expected.stdout, expected.screen, expected.status (0 when missing)
#   uses-test-ports  optional empty file: the case runs the build whose COM1
#                    to COM4 are ./COM1 to ./COM4 (tests/CMakeLists.txt)
#   mask.windows     optional sed script applied to the Windows screen before
#                    it is compared: for a text that depends on the machine
#                    (the serial ports that wine finds on it)
#   expected.files/  optional: files the work folder must hold after the run,
#                    byte for byte (NAME.hex: the bytes of NAME, as in files/)
#   expected.absent  optional: names of files the run must not have made, one
#                    per line
#
# With "windows" the program is the Windows build (MELDOR runs it under
# wine): its screen has CR LF line ends, so it is compared with
# expected.screen turned into CR LF. A case whose screen or status must
# differ on Windows holds expected.windows.screen, .stdout or .status, which
# then count instead, and env.windows instead of env.
#
# With MELDOR_REBASE=1 the expected files are rewritten from what the
# program did; review the diff before committing it.
set -u
meldor=$1
case_dir=$(cd "$2" && pwd)
host=${3:-posix}
work=$(mktemp -d)
out=$(mktemp -d)
trap 'rm -rf "$work" "$out"' EXIT

if [ -d "$case_dir/files" ]; then
  cp -RL "$case_dir/files/." "$work/"
fi
while IFS= read -r -d '' hex; do
  bytes=$(tr -d ' \n\r\t' <"$hex" | sed 's/\(..\)/\\x\1/g')
  printf '%b' "$bytes" >"${hex%.hex}"
  rm "$hex"
done < <(find "$work" -name '*.hex' -print0)
if [ -f "$case_dir/setup" ]; then
  (cd "$work" && bash "$case_dir/setup") || { echo "setup failed"; exit 1; }
fi

args=()
if [ -f "$case_dir/args" ]; then
  mapfile -t args <"$case_dir/args"
fi
run_dir=$work
if [ -f "$case_dir/cwd" ]; then
  run_dir=$work/$(cat "$case_dir/cwd")
fi
environment=(LC_ALL=C)
env_file=$case_dir/env
if [ "$host" = windows ] && [ -f "$case_dir/env.windows" ]; then
  env_file=$case_dir/env.windows
fi
if [ -f "$env_file" ]; then
  mapfile -t environment <"$env_file"
fi
stdout_target=$out/stdout
if [ -f "$case_dir/stdout" ]; then
  stdout_target=$(cat "$case_dir/stdout")
  : >"$out/stdout"
fi

(cd "$run_dir" && env -i PATH="$PATH" "${environment[@]}" "$meldor" "${args[@]}" \
  >"$stdout_target" 2>"$out/screen" </dev/null)
echo $? >"$out/status"
if [ "$host" = windows ] && [ -f "$case_dir/mask.windows" ]; then
  LC_ALL=C sed -f "$case_dir/mask.windows" -i "$out/screen"
fi

# The expected file of a channel on this host.
expected_file() {
  local channel=$1
  if [ "$host" = windows ] && [ -f "$case_dir/expected.windows.$channel" ]; then
    echo "$case_dir/expected.windows.$channel"
  elif [ "$channel" = status ] && [ ! -f "$case_dir/expected.status" ]; then
    echo 0 >"$out/expected.status"
    echo "$out/expected.status"
  elif [ "$host" = windows ] && [ "$channel" = screen ]; then
    perl -pe 's/\n/\r\n/' "$case_dir/expected.screen" >"$out/expected.screen"
    echo "$out/expected.screen"
  else
    echo "$case_dir/expected.$channel"
  fi
}

# The files of the work folder that the case expects: each as bytes, or as
# hex for a NAME.hex.
compare_files() {
  local expected name actual
  for expected in "$case_dir"/expected.files/*; do
    [ -e "$expected" ] || continue
    name=$(basename "$expected")
    if [ "${name%.hex}" != "$name" ]; then
      name=${name%.hex}
      actual=$out/$name.hex
      [ -f "$work/$name" ] && od -An -v -tx1 "$work/$name" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' >"$actual"
      if [ "${MELDOR_REBASE:-0}" = 1 ]; then cp "$actual" "$expected"; continue; fi
      if ! [ -f "$work/$name" ] || ! cmp -s <(tr -s ' \n\r\t' ' ' <"$expected" | sed 's/^ //; s/ $//') "$actual"; then
        echo "--- the file $name differs or is missing"
        failed=1
      fi
    else
      if [ "${MELDOR_REBASE:-0}" = 1 ]; then cp "$work/$name" "$expected"; continue; fi
      if ! cmp -s "$expected" "$work/$name"; then
        echo "--- the file $name differs or is missing:"
        diff -u --text --label expected --label actual "$expected" "$work/$name" | LC_ALL=C sed -e 's/\r/\\r/g'
        failed=1
      fi
    fi
  done
  if [ -f "$case_dir/expected.absent" ]; then
    while IFS= read -r name; do
      if [ -n "$name" ] && [ -e "$work/$name" ]; then
        echo "--- the run made $name"
        failed=1
      fi
    done <"$case_dir/expected.absent"
  fi
}

if [ "${MELDOR_REBASE:-0}" = 1 ]; then
  if [ "$host" = windows ]; then
    # Windows files only where the result differs from the shared ones.
    for channel in stdout screen status; do
      rm -f "$case_dir/expected.windows.$channel"
      if ! cmp -s "$(expected_file $channel)" "$out/$channel"; then
        cp "$out/$channel" "$case_dir/expected.windows.$channel"
      fi
    done
  else
    cp "$out/stdout" "$case_dir/expected.stdout"
    cp "$out/screen" "$case_dir/expected.screen"
    if [ "$(cat "$out/status")" = 0 ]; then rm -f "$case_dir/expected.status"; else cp "$out/status" "$case_dir/expected.status"; fi
  fi
  failed=0
  compare_files
  echo "rebased $case_dir"
  exit 0
fi

failed=0
compare_files
for channel in stdout screen status; do
  expected=$(expected_file $channel)
  if ! cmp -s "$expected" "$out/$channel"; then
    echo "--- $channel differs (carriage returns shown as \\r):"
    diff -u --text --label expected --label actual \
      <(LC_ALL=C sed -e 's/\r/\\r/g' "$expected") <(LC_ALL=C sed -e 's/\r/\\r/g' "$out/$channel")
    failed=1
  fi
done
exit $failed
