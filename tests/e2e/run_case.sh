#!/usr/bin/env bash
# Runs the built program on one case and compares its standard output, its
# screen output (standard error) and its exit status byte for byte with the
# case's expected files.
#
#   run_case.sh MELDOR CASE_DIR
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
#
# With MELDOR_REBASE=1 the expected files are rewritten from what the
# program did; review the diff before committing it.
set -u
meldor=$1
case_dir=$(cd "$2" && pwd)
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
if [ -f "$case_dir/env" ]; then
  mapfile -t environment <"$case_dir/env"
fi
stdout_target=$out/stdout
if [ -f "$case_dir/stdout" ]; then
  stdout_target=$(cat "$case_dir/stdout")
  : >"$out/stdout"
fi

(cd "$run_dir" && env -i PATH="$PATH" "${environment[@]}" "$meldor" "${args[@]}" \
  >"$stdout_target" 2>"$out/screen" </dev/null)
echo $? >"$out/status"

if [ "${MELDOR_REBASE:-0}" = 1 ]; then
  cp "$out/stdout" "$case_dir/expected.stdout"
  cp "$out/screen" "$case_dir/expected.screen"
  if [ "$(cat "$out/status")" = 0 ]; then rm -f "$case_dir/expected.status"; else cp "$out/status" "$case_dir/expected.status"; fi
  echo "rebased $case_dir"
  exit 0
fi

expected_status=$case_dir/expected.status
if [ ! -f "$expected_status" ]; then
  echo 0 >"$out/expected.status"
  expected_status=$out/expected.status
fi

failed=0
for channel in stdout screen status; do
  expected=$case_dir/expected.$channel
  [ "$channel" = status ] && expected=$expected_status
  if ! cmp -s "$expected" "$out/$channel"; then
    echo "--- $channel differs (carriage returns shown as \\r):"
    diff -u --text --label expected --label actual \
      <(LC_ALL=C sed -e 's/\r/\\r/g' "$expected") <(LC_ALL=C sed -e 's/\r/\\r/g' "$out/$channel")
    failed=1
  fi
done
exit $failed
