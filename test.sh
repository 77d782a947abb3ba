#!/usr/bin/env bash
# The same set-up as run.sh, then every test, in stages:
#   tests                      the ordinary build (build/): the whole suite but the real-window tests;
#   real-window tests          the same build's real-window tests (label xvfb), under Xvfb;
#   sanitizer tests            the sanitizer build (build-asan/, clang, AddressSanitizer and
#                              UndefinedBehaviorSanitizer, LeakSanitizer on): the whole suite again,
#                              any report failing its test;
#   sanitizer real-window tests  its real-window tests;
#   thread sanitizer tests     the thread sanitizer build (build-tsan/, clang, ThreadSanitizer): the
#                              tests labelled tsan (the composer's, its ordered queue's and the
#                              worker pool's), any race failing its test;
#   fuzzing                    the fuzz build (build-fuzz/): every libFuzzer target for FUZZ_SECONDS
#                              (60; 40 on four processors or fewer) on its corpus, each target one
#                              test, any finding failing it.
# Every stage runs to its end whatever the others gave (a build that fails is one failed test of
# its stage); the run ends with one line, "N passed, N failed", over the tests of every stage,
# naming the stages that failed, and its status is 1 when anything failed.
#   web                        the web page (build-web/, Emscripten): its module under Node against
#                              vantrel-cli make's bytes, the page in headless Chromium (screenshots
#                              in build-web/test-output/); VANTREL_WEB=0 skips it.
# VANTREL_QUICK=1 runs the first two stages only. VANTREL_JOBS sets how many tests run at once
# (by default as many as there are processors).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
set +e
jobs=${VANTREL_JOBS:-$(nproc)}

# What a stage leaves for the summary: how many of its tests passed and failed.
stage_passed=0
stage_failed=0

# counted LOG COMMAND...: runs COMMAND (a ctest, or one that runs ctest) with its output shown
# and kept in LOG, and adds CTest's counts to the stage's. A run that ends without CTest's count
# (it could not start) is one failure.
counted() {
  local log=$1
  shift
  "$@" 2>&1 | tee "$log" >&2
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local failed total
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    stage_passed=$((stage_passed + total - failed))
    stage_failed=$((stage_failed + failed))
  elif grep -q 'No tests were found' "$log"; then
    :
  else
    stage_failed=$((stage_failed + 1))
  fi
}

# built BUILD_DIR [cmake options...]: configures and builds BUILD_DIR; a build that fails is a
# failed test of the stage.
built() {
  if vantrel_build "$@"; then return 0; fi
  echo "== the build of $1 failed" >&2
  stage_failed=$((stage_failed + 1))
  return 1
}

# The suite of a build but its real-window tests, on Qt's offscreen platform; and those, under Xvfb.
# The private folders the tests make for themselves (test-tmp/) go at their end; what a killed
# run left goes here.
run_suite() {
  local dir=$1
  rm -rf "$dir/test-tmp" 2>/dev/null
  counted "$dir/suite.log" env QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -LE xvfb
}
run_real_window_suite() {
  local dir=$1
  if ! ctest --test-dir "$dir" -N -L xvfb | grep -q 'Total Tests: [1-9]'; then return; fi
  counted "$dir/real-window.log" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -L xvfb
}

stage_tests() {
  built build && run_suite build
}

stage_real_window_tests() {
  built build && run_real_window_suite build
}

# The sanitizers report into the test's output and fail it: UndefinedBehaviorSanitizer stops at
# the first finding (the build has -fno-sanitize-recover), LeakSanitizer runs at every exit. Its
# suppressions name what libraries below Qt (fontconfig, D-Bus) hold at exit, never our code. The
# options hold for the build too, which runs the test programs to list their cases.
sanitizer_options() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
build_asan() {
  sanitizer_options
  built build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTREL_SANITIZE=address,undefined -DVANTREL_BUILD_BENCH=OFF
}

stage_sanitizer_tests() {
  build_asan && run_suite build-asan
}

stage_sanitizer_real_window_tests() {
  build_asan && run_real_window_suite build-asan
}

# Only the threaded code is built and run here: the composer's tests and the pool's. A race
# reported fails its test (halt_on_error), with both stacks in its output.
stage_thread_sanitizer_tests() {
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
  if ! vantrel_configure build-tsan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DVANTREL_SANITIZE=thread -DVANTREL_BUILD_GUI=OFF -DVANTREL_BUILD_BENCH=OFF ||
    ! cmake --build build-tsan --target vantrel_gif_test >&2; then
    echo "== the build of build-tsan failed" >&2
    stage_failed=$((stage_failed + 1))
    return
  fi
  counted build-tsan/suite.log ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L tsan
}

# Every target is one test: "no finding" passes it, a finding fails it. A minute a target where
# they run side by side; on a machine of four processors or fewer, where they run one after the
# other, 40 seconds each keep the whole run within its time.
stage_fuzzing() {
  mkdir -p build-fuzz
  local log=build-fuzz/fuzz.log
  BUILD_DIR=$PWD/build-fuzz fuzz/run.sh all "${FUZZ_SECONDS:-$(($(nproc) > 4 ? 60 : 40))}" 2>&1 | tee "$log" >&2
  local status=${PIPESTATUS[0]}
  local clean found
  clean=$(grep -cE '^   [a-z-]+: .*no finding' "$log")
  found=$(grep -cE '^   [a-z-]+: FINDING' "$log")
  stage_passed=$((stage_passed + clean))
  stage_failed=$((stage_failed + found))
  # A run that failed without naming a finding (its build, say) is one failure.
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then stage_failed=$((stage_failed + 1)); fi
}

# The web page (scripts/web/test-page.sh): the module built with Emscripten into build-web/,
# under Node against the native vantrel-cli make's bytes, and the page in Debian's Chromium
# headless; each of the two test programs' checks is a test of the stage. Skipped when
# VANTREL_WEB=0.
stage_web() {
  if [ "${VANTREL_WEB:-1}" = 0 ]; then
    echo "== the web stage is skipped (VANTREL_WEB=0)" >&2
    return
  fi
  vantrel_install_web_test_packages
  built build || return
  mkdir -p build-web
  local log=build-web/web-stage.log
  scripts/web/test-page.sh "$PWD/build/out/vantrel-cli" 2>&1 | tee "$log" >&2
  local counts program
  for program in "web module" "web page"; do
    counts=$(grep -E "^$program: [0-9]+ passed, [0-9]+ failed$" "$log" | tail -n 1)
    if [ -z "$counts" ]; then
      # It did not run to its end (the build failed, say): one failure.
      stage_failed=$((stage_failed + 1))
      continue
    fi
    stage_passed=$((stage_passed + $(sed -E 's/.*: ([0-9]+) passed.*/\1/' <<<"$counts")))
    stage_failed=$((stage_failed + $(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$counts")))
  done
}

# The stages in their order: "function|name". A stage is a function that adds its tests to
# stage_passed and stage_failed; a new one is one more function and one more line here.
stages=(
  "stage_tests|tests"
  "stage_real_window_tests|real-window tests"
)
if [ "${VANTREL_QUICK:-0}" != 1 ]; then
  stages+=(
    "stage_sanitizer_tests|sanitizer tests"
    "stage_sanitizer_real_window_tests|sanitizer real-window tests"
    "stage_thread_sanitizer_tests|thread sanitizer tests"
    "stage_fuzzing|fuzzing"
    "stage_web|web"
  )
fi

total_passed=0
total_failed=0
summary=()
failed_stages=()
for entry in "${stages[@]}"; do
  function=${entry%%|*}
  name=${entry#*|}
  echo "== $name" >&2
  stage_passed=0
  stage_failed=0
  "$function"
  total_passed=$((total_passed + stage_passed))
  total_failed=$((total_failed + stage_failed))
  summary+=("   $name: $stage_passed passed, $stage_failed failed")
  [ "$stage_failed" -eq 0 ] || failed_stages+=("$name")
done

echo "== summary" >&2
printf '%s\n' "${summary[@]}" >&2
if [ "${#failed_stages[@]}" -eq 0 ]; then
  echo "$total_passed passed, 0 failed"
  exit 0
fi
failed_list=$(printf '%s, ' "${failed_stages[@]}")
echo "$total_passed passed, $total_failed failed (failed: ${failed_list%, })"
exit 1
