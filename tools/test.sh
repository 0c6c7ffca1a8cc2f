#!/usr/bin/env bash
# Installs what is needed, checks the code style, builds, runs every test headless, runs
# clang-tidy's checks on src/, then builds the whole suite with AddressSanitizer + UBSan
# and runs it (tools/sanitize.sh). A formatting difference, a tidy finding, a failing
# test or a sanitizer report fails the run; in CI (CI=true) so does a compiler warning.
#
#   SANITIZE=threaded bash tools/test.sh   # the sanitizers on the platform layer's and the
#                                          # threaded paths' tests only (a shorter run)
#   SANITIZE=none bash tools/test.sh       # no sanitizer build
#   TIDY=0 bash tools/test.sh              # without clang-tidy
#
# On a machine of two cores the whole run takes about 45 minutes, most of it the two
# builds (see docs/ARCHITECTURE.md, "Checks").
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/format.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
if [ "${TIDY:-1}" != 0 ]; then BUILD_DIR="$BUILD_DIR" bash tools/tidy.sh; fi
case "${SANITIZE:-full}" in
full) BUILD_DIR=build-asan bash tools/sanitize.sh ;;
threaded) BUILD_DIR=build-asan bash tools/sanitize.sh --threaded ;;
none) ;;
*) echo "test: SANITIZE is full, threaded or none" >&2; exit 2 ;;
esac
