#!/usr/bin/env bash
# The same set-up as run.sh, then every test, four ways:
#   1. the ordinary build (build/): the whole suite;
#   2. the sanitizer build (build-asan/, clang, AddressSanitizer and UndefinedBehaviorSanitizer,
#      LeakSanitizer on): the whole suite again, any report failing its test;
#   3. the thread sanitizer build (build-tsan/, clang, ThreadSanitizer): the tests labelled
#      tsan (the composer's, its ordered queue's and the worker pool's), any race failing its test;
#   4. the fuzz build (build-fuzz/): every libFuzzer target for FUZZ_SECONDS (60; 40 on four processors or fewer) on its corpus,
#      any finding failing the run.
# Set VANTREL_QUICK=1 to run the ordinary suite only.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
jobs=$(nproc)

# run_suite BUILD_DIR: every test of the build; the real-window ones under Xvfb.
run_suite() {
  local dir=$1
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j"$jobs" -LE xvfb
  if ctest --test-dir "$dir" -N -L xvfb | grep -q 'Total Tests: [1-9]'; then
    echo "== real-window tests (Xvfb): $dir" >&2
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -L xvfb
  fi
}

vantrel_build build
echo "== tests" >&2
run_suite build
[ "${VANTREL_QUICK:-0}" = 1 ] && exit 0

# The sanitizers report into the test's output and fail it: UndefinedBehaviorSanitizer
# stops at the first finding (the build has -fno-sanitize-recover), LeakSanitizer runs
# at every exit. Its suppressions name what libraries below Qt (fontconfig, D-Bus) hold
# at exit, never our code. The options hold for the build too, which runs the test
# programs to list their cases.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer)" >&2
vantrel_build build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVANTREL_SANITIZE=address,undefined -DVANTREL_BUILD_BENCH=OFF
echo "== tests under the sanitizers" >&2
run_suite build-asan

# Only the threaded code is built and run here: the composer's tests and the pool's. A
# race reported fails its test (halt_on_error), with both stacks in its output.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
echo "== thread sanitizer build (ThreadSanitizer)" >&2
vantrel_configure build-tsan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVANTREL_SANITIZE=thread -DVANTREL_BUILD_GUI=OFF -DVANTREL_BUILD_BENCH=OFF
cmake --build build-tsan --target vantrel_gif_test >&2
echo "== tests under ThreadSanitizer" >&2
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L tsan

echo "== fuzzing" >&2
# A minute a target where they run side by side; on a machine of four processors or fewer,
# where they run one after the other, 40 seconds each keep the whole run within its time.
BUILD_DIR=$PWD/build-fuzz fuzz/run.sh all "${FUZZ_SECONDS:-$(($(nproc) > 4 ? 60 : 40))}"
