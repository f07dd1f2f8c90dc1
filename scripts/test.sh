#!/usr/bin/env bash
# Builds StepView with its tests and runs the whole suite twice: once in a plain
# RelWithDebInfo build (benchmarks compiled too), once built with AddressSanitizer and
# UndefinedBehaviorSanitizer. The tests that need an X display start their own virtual
# one (xvfb-run); the caller's display is not used, and one of them that fails is run
# once more (the summary names it). Then, where clang is installed, the
# fuzz targets are built and each runs for a short fixed time from its seed corpus.
#
#   bash scripts/test.sh [--no-sanitize] [--no-fuzz] [-- CTEST_ARGS...]
#
# Environment:
#   STEPVIEW_TEST_BUILD_DIR   plain build folder     (default build-tests in the source tree)
#   STEPVIEW_ASAN_BUILD_DIR   sanitizer build folder (default build-asan in the source tree)
#   STEPVIEW_FUZZ_BUILD_DIR   fuzz build folder      (default build-fuzz in the source tree)
#   STEPVIEW_FUZZ_SECONDS     how long each fuzz target runs (default 25)
#   STEPVIEW_JOBS             parallel compile and test jobs (default: the number of CPUs)
# The build folders are kept, so a second run only rebuilds what changed.
# Exits non-zero when a build or a test fails.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)

sanitize=1
fuzz=1
ctest_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-sanitize) sanitize=0; shift ;;
    --no-fuzz) fuzz=0; shift ;;
    --) shift; ctest_args=("$@"); break ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

plain_dir=${STEPVIEW_TEST_BUILD_DIR:-$repo/build-tests}
asan_dir=${STEPVIEW_ASAN_BUILD_DIR:-$repo/build-asan}
fuzz_dir=${STEPVIEW_FUZZ_BUILD_DIR:-$repo/build-fuzz}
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

# build NAME DIR CMAKE_ARGS...: configure and build; false when configuring failed.
build() {
  local name=$1 dir=$2; shift 2
  local t0
  mkdir -p "$dir"
  echo "=== $name: configure and build in $dir"
  t0=$(seconds)
  if ! cmake -S "$repo" -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    summary+=("$name: configuring FAILED")
    failed=1
    return 1
  fi
  # Build all that can be built, so that the tests of the other parts still run.
  if ! cmake --build "$dir" -j "$jobs" -- -k 0; then
    summary+=("$name: build FAILED (see above); the tests of what was built ran")
    failed=1
  fi
  summary+=("$name: build $(( $(seconds) - t0 )) s")
}

# run_tests NAME DIR CTEST_SELECTION...: runs ctest and records its summary lines.
run_tests() {
  local name=$1 dir=$2; shift 2
  local t0 log rc result
  log=$dir/ctest${1:+$1}.log
  log=${log// /}
  echo "=== $name: ctest $*"
  t0=$(seconds)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" "${ctest_args[@]}" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  result=$(grep -E '^[0-9]+% tests passed|^No tests were found' "$log" | tail -1)
  [ -n "$result" ] || result="no ctest summary (ctest exit $rc)"
  summary+=("$name: $result; $(grep -E '^Total Test time' "$log" | tail -1 || true)")
  while IFS= read -r line; do summary+=("    $line"); done \
    < <(sed -n '/tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || true)
  # A test that failed and then passed on its second try is named, with where its first
  # output is; the run still counts it as passed.
  local name_failed
  while IFS= read -r name_failed; do
    sed -n '/tests FAILED:/,$p' "$log" | grep -qF -- " - $name_failed " ||
      summary+=("    passed on a second try: $name_failed (first try in $log)")
  done < <(sed -nE 's/.*Test +#[0-9]+: ([^ ]+) .*\*\*\*.*/\1/p' "$log" | sort -u)
  # "No tests were found" is not a failure of a selection that matched nothing.
  [ "$rc" -eq 0 ] || grep -q '^No tests were found' "$log" || failed=1
}

# The tests on a virtual X screen decode real videos on the media layer's own threads,
# whose timing the tests do not control: one that fails is tried once more, and the
# summary names it.
x_retry="--repeat until-pass:2"

start=$(seconds)
if build "plain (RelWithDebInfo)" "$plain_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DSTEPVIEW_BUILD_TESTS=ON -DSTEPVIEW_BUILD_BENCHMARKS=ON; then
  run_tests "plain, in-process" "$plain_dir" -LE xvfb
  run_tests "plain, X screen" "$plain_dir" -L xvfb $x_retry
fi

if [ $sanitize -eq 1 ]; then
  # Any sanitizer report fails the test that triggered it.
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$here/lsan-suppressions.txt:print_suppressions=0
  if build "sanitized (ASan+UBSan)" "$asan_dir" -DCMAKE_BUILD_TYPE=Debug \
       -DSTEPVIEW_SANITIZE=ON -DSTEPVIEW_BUILD_TESTS=ON -DSTEPVIEW_BUILD_BENCHMARKS=OFF; then
    # In-process tests: with leak detection (the leaks of system libraries suppressed). The
    # leak checker itself can crash at a test's exit while the media layer's threads end
    # ("Tracer caught signal 11"), after the test has passed: such a test is run once more,
    # and the summary names it; a leak or another report fails both tries.
    run_tests "sanitized, in-process" "$asan_dir" -LE xvfb $x_retry
    # Tests on a virtual X screen run Qt's real GL and media stack, whose plugins leak at
    # exit from libraries that are unloaded by then and so cannot be suppressed by name:
    # leak detection is off for them; every other ASan and UBSan check stays on.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      run_tests "sanitized, X screen (leak detection off)" "$asan_dir" -L xvfb $x_retry
  fi
fi

if [ $fuzz -eq 1 ]; then
  if command -v clang++ >/dev/null 2>&1; then
    # Only the fuzz targets and what they link are built, by clang with libFuzzer, ASan and
    # UBSan; each target then runs for STEPVIEW_FUZZ_SECONDS.
    t0=$(seconds)
    echo "=== fuzz: configure and build in $fuzz_dir"
    mkdir -p "$fuzz_dir"
    if ! CXX=clang++ cmake -S "$repo" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DSTEPVIEW_BUILD_TESTS=OFF -DSTEPVIEW_BUILD_BENCHMARKS=OFF -DSTEPVIEW_BUILD_FUZZERS=ON \
         -DSTEPVIEW_FUZZ_SECONDS="${STEPVIEW_FUZZ_SECONDS:-25}" >"$fuzz_dir/configure.log" 2>&1; then
      cat "$fuzz_dir/configure.log" >&2
      summary+=("fuzz: configuring FAILED")
      failed=1
    elif ! cmake --build "$fuzz_dir" -j "$jobs" --target fuzz_record fuzz_number fuzz_export; then
      summary+=("fuzz: build FAILED (see above)")
      failed=1
    else
      summary+=("fuzz: build $(( $(seconds) - t0 )) s")
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_tests "fuzz" "$fuzz_dir" -L fuzz
    fi
  else
    summary+=("fuzz: skipped (no clang++; bash scripts/setup.sh test installs it)")
  fi
fi

echo
echo "=== summary ($(( $(seconds) - start )) s)"
printf '%s\n' "${summary[@]}"
if [ $failed -ne 0 ]; then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all tests passed"
