#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own
# build folder (build-asan, or $BUILD_DIR) and runs the tests there; any sanitizer
# report fails the test that caused it.
#
#   bash tools/sanitize.sh              # every test
#   bash tools/sanitize.sh -R engine    # the tests whose names match, as ctest takes them
#   JOBS=3 bash tools/sanitize.sh       # fewer parallel compilations and tests
#   SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize=alignment" bash tools/sanitize.sh
#                                       # other checks
#
# Not part of tools/test.sh: the instrumented build takes several times longer.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
FLAGS="${SANITIZE_FLAGS:--fsanitize=address,undefined -fno-sanitize-recover=undefined} -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_C_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"
export QT_QPA_PLATFORM=offscreen
# Leaks are not checked: Qt's and fontconfig's caches live until the process ends.
# strndup is not checked as a string: libxkbcommon-x11 (Qt's X11 keyboard) hands it
# a buffer with no NUL after the length it gives, which strict string checks report
# as an overflow in every program that starts on X.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1:intercept_strndup=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 600 "$@"
