#!/usr/bin/env bash
# Runs every test: the unit, component and host-level tests in a release build,
# the whole unit suite again under ThreadSanitizer and under AddressSanitizer
# with UndefinedBehaviorSanitizer, and the two fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

jobs=$(nproc)

# The host-level editor tests open the editor in real windows: they get a
# virtual X display with a window manager (without one, JUCE's X code can end
# the process on an X error). Openbox goes with the display when it closes.
with_display () {
    xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'openbox >/dev/null 2>&1 & "$@"' with_display "$@"
}

# configure_and_test DIR [CMAKE ARGS...]; set run_tests_with to wrap ctest.
run_tests_with=""
configure_and_test () {
    local dir=$1; shift
    local start=$SECONDS
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$jobs"
    local built=$SECONDS
    (cd "$dir" && $run_tests_with ctest --output-on-failure --parallel "$jobs" --timeout 600)
    echo "-- $dir: built in $((built - start)) s, tested in $((SECONDS - built)) s"
}

echo "== Release build: unit, component and host-level tests"
run_tests_with=with_display configure_and_test build/release -DCMAKE_BUILD_TYPE=Release

echo "== ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
configure_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELLE_SANITIZE=thread \
    -DVARNELLE_BUILD_PLUGIN=OFF -DVARNELLE_BUILD_BENCHMARKS=OFF

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
configure_and_test build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELLE_SANITIZE=address \
    -DVARNELLE_BUILD_PLUGIN=OFF -DVARNELLE_BUILD_BENCHMARKS=OFF

echo "== Fuzzing the state and settings readers (libFuzzer, clang)"
CC=clang CXX=clang++ \
configure_and_test build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELLE_FUZZ=ON \
    -DVARNELLE_BUILD_PLUGIN=OFF -DVARNELLE_BUILD_TESTS=OFF -DVARNELLE_BUILD_BENCHMARKS=OFF

echo "All tests passed in $SECONDS s."
