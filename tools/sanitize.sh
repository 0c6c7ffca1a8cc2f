#!/usr/bin/env bash
# Builds with sanitizers into a build folder of their own and runs tests there; any
# sanitizer report fails the test that caused it.
#
# AddressSanitizer + UndefinedBehaviorSanitizer, one build (build-asan):
#   bash tools/sanitize.sh              # every test: the whole sanitizer suite
#   bash tools/sanitize.sh -R engine    # the tests whose names match, as ctest takes them
#   bash tools/sanitize.sh --threaded   # only the platform layer's tests and the threaded
#                                       # paths' (built alone; a shorter run)
#   JOBS=3 bash tools/sanitize.sh       # fewer parallel compilations and tests
#   SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize=alignment" bash tools/sanitize.sh
#                                       # other checks
#
# ThreadSanitizer (build-tsan): the tests of the paths that hand work to threads of
# their own: page compression (the PDF kit), index read-ahead and picture prefetch (the
# accessories catalogue), picture sizes (the work table), demonstration pictures (the
# data package, whose test also runs the dati program: building the test builds it),
# and the planted races (tests/platform/gara_piantata.cpp) that tools/tsan.supp and
# tools/tsan_qt.cpp (built into every program of this build) must still let through.
# The tests run with the address space's layout fixed (setarch -R, below).
# Run it after any change that touches a thread.
#   bash tools/sanitize.sh --thread
#   bash tools/sanitize.sh --thread -R pdfkit
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

THREADED=(platform_test_pdfkit accessories_test_catalogo_pdf accessories_test_indici
          accessories_test_guasti_accessori generator_test_pagine generator_test_barra
          generator_test_guasti_genera generator_test_guidaauto core_test_dati
          personal_list_test_bindellini personal_list_test_bindellini_pdf)
PLATFORM=()
for t in tests/platform/test_*.cpp; do
    n=$(basename "$t" .cpp)
    PLATFORM+=("platform_$n")
done

MODE=address
TESTS=()
case "${1:-}" in
--thread) MODE=thread; TESTS=("${THREADED[@]}" platform_gara_piantata); shift ;;
--threaded) TESTS=("${PLATFORM[@]}" "${THREADED[@]}"); shift ;;
esac

if [ "$MODE" = thread ]; then
    BUILD_DIR=${BUILD_DIR:-build-tsan}
    FLAGS="${SANITIZE_FLAGS:--fsanitize=thread} -fno-omit-frame-pointer"
else
    BUILD_DIR=${BUILD_DIR:-build-asan}
    FLAGS="${SANITIZE_FLAGS:--fsanitize=address,undefined -fno-sanitize-recover=undefined} -fno-omit-frame-pointer"
fi
# A Debug build (assertions on, Qt's included) at -O1 with line tables only: on two
# cores it built in 29.5 minutes where the plain -O2 -g build took 42, and -O1 keeps the
# compiler's flow warnings (maybe-uninitialized and the like) that -O0 never reaches.
# Sanitizer reports still name file and line. The programs link with gold.
OPT=${SANITIZE_OPT:--O1 -g1}
LINK="-fuse-ld=gold"
# In CI (CI=true), or with WERROR=ON, a compiler warning fails the build, as in tools/build.sh.
STRICT=""
if [ "${WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}" = ON ]; then STRICT="-Werror"; fi
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS="$FLAGS $STRICT" -DCMAKE_C_FLAGS="$FLAGS $STRICT" \
    -DCMAKE_CXX_FLAGS_DEBUG="$OPT" -DCMAKE_C_FLAGS_DEBUG="$OPT" \
    -DCMAKE_EXE_LINKER_FLAGS="$FLAGS $LINK" >/dev/null
SELECT=()
if [ ${#TESTS[@]} -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j"$JOBS" --target "${TESTS[@]}"
    SELECT=(-R "^($(IFS='|'; echo "${TESTS[*]}"))\$")
else
    cmake --build "$BUILD_DIR" -j"$JOBS"
fi

export QT_QPA_PLATFORM=offscreen
# Leaks are not checked: Qt's and fontconfig's caches live until the process ends.
# strndup is not checked as a string: libxkbcommon-x11 (Qt's X11 keyboard) hands it
# a buffer with no NUL after the length it gives, which strict string checks report
# as an overflow in every program that starts on X.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1:intercept_strndup=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A race report fails the test (exit code 66 from the process that saw it). A test that
# starts a program (QProcess forks) after threads ran goes on: the child only execs.
# Qt is not built with ThreadSanitizer: tools/tsan_qt.cpp leaves out the races of its
# code with itself, tools/tsan.supp the dynamic loader's.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/tools/tsan.supp}
# ThreadSanitizer keeps its shadow memory at fixed addresses, and a randomised address
# space can place a library or the heap there: its start then fails ("ThreadSanitizer
# failed to allocate ... (errno: 12)") now and then, whatever the test. Under setarch -R
# (util-linux, in every Debian) the layout is not randomised, for ctest and every process
# it starts: a process inherits the setting.
RUN=()
if [ "$MODE" = thread ]; then
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        RUN=(setarch "$(uname -m)" -R)
    else
        echo "sanitize.sh: setarch -R is not permitted here; the address space stays randomised" >&2
    fi
fi
"${RUN[@]}" ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 900 "${SELECT[@]}" "$@"
