#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless; then builds the
# platform layer's tests and the threaded paths' with AddressSanitizer + UBSan and runs
# them (tools/sanitize.sh --threaded). In CI (CI=true) a compiler warning fails the build.
#
#   SANITIZE=full bash tools/test.sh   # the whole suite under the sanitizers instead
#   SANITIZE=none bash tools/test.sh   # the plain suite alone
#
# CI runs the sanitizers on part of the suite only: the whole sanitizer suite does not
# fit CI's time on a machine of two cores (see docs/ARCHITECTURE.md, "Checks").
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
case "${SANITIZE:-threaded}" in
full) BUILD_DIR=build-asan bash tools/sanitize.sh ;;
threaded) BUILD_DIR=build-asan bash tools/sanitize.sh --threaded ;;
none) ;;
*) echo "test: SANITIZE is full, threaded or none" >&2; exit 2 ;;
esac
