#!/usr/bin/env bash
# Builds StepView with its tests and runs the whole suite twice: once in a plain
# RelWithDebInfo build (benchmarks compiled too), once built with AddressSanitizer and
# UndefinedBehaviorSanitizer. The tests that need an X display start their own virtual
# one (xvfb-run); the caller's display is not used.
#
#   bash scripts/test.sh [--no-sanitize] [-- CTEST_ARGS...]
#
# Environment:
#   STEPVIEW_TEST_BUILD_DIR   plain build folder     (default build-tests in the source tree)
#   STEPVIEW_ASAN_BUILD_DIR   sanitizer build folder (default build-asan in the source tree)
#   STEPVIEW_JOBS             parallel compile and test jobs (default: the number of CPUs)
# The build folders are kept, so a second run only rebuilds what changed.
# Exits non-zero when a build or a test fails.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)

sanitize=1
ctest_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-sanitize) sanitize=0; shift ;;
    --) shift; ctest_args=("$@"); break ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

plain_dir=${STEPVIEW_TEST_BUILD_DIR:-$repo/build-tests}
asan_dir=${STEPVIEW_ASAN_BUILD_DIR:-$repo/build-asan}
jobs=${STEPVIEW_JOBS:-$(nproc)}

bash "$here/setup.sh" build run test || exit 1

# Media playback in the tests needs no sound card and no session bus.
runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/stepview-test-runtime.XXXXXX")
trap 'rm -rf "$runtime_dir"' EXIT
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir
export GST_PLUGIN_FEATURE_RANK=${GST_PLUGIN_FEATURE_RANK:-fakeaudiosink:MAX}
unset WAYLAND_DISPLAY

summary=()
failed=0
seconds() { date +%s; }

# configuration NAME DIR CMAKE_ARGS...: configure, build, run ctest; records a summary line.
configuration() {
  local name=$1 dir=$2; shift 2
  local t0 t1 t2 log
  mkdir -p "$dir"
  log=$dir/ctest.log
  echo "=== $name: configure and build in $dir"
  t0=$(seconds)
  if ! cmake -S "$repo" -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    summary+=("$name: configuring FAILED")
    failed=1
    return
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    summary+=("$name: build FAILED")
    failed=1
    return
  fi
  t1=$(seconds)
  echo "=== $name: ctest"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  t2=$(seconds)
  local result
  result=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)
  [ -n "$result" ] || result="no ctest summary (ctest exit $rc)"
  summary+=("$name: $result; build $((t1 - t0)) s, tests $((t2 - t1)) s")
  while IFS= read -r line; do summary+=("    $line"); done < <(sed -n '/tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || true)
  [ "$rc" -eq 0 ] || failed=1
}

start=$(seconds)
configuration "plain (RelWithDebInfo)" "$plain_dir" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPVIEW_BUILD_TESTS=ON -DSTEPVIEW_BUILD_BENCHMARKS=ON

if [ $sanitize -eq 1 ]; then
  # Any sanitizer report fails the test that triggered it.
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  configuration "sanitized (ASan+UBSan)" "$asan_dir" \
    -DCMAKE_BUILD_TYPE=Debug -DSTEPVIEW_SANITIZE=ON -DSTEPVIEW_BUILD_TESTS=ON \
    -DSTEPVIEW_BUILD_BENCHMARKS=OFF
fi

echo
echo "=== summary ($(( $(seconds) - start )) s)"
printf '%s\n' "${summary[@]}"
if [ $failed -ne 0 ]; then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all tests passed"
