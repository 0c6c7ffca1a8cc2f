#!/usr/bin/env bash
# The README's test command and CI's (.ci/run). Installs what is needed, checks the code
# style, builds everything once with AddressSanitizer + UBSan (tools/sanitize.sh: tests,
# benchmarks and programs; in CI, CI=true, every compiler warning is an error) and runs
# the whole suite in that build, runs clang-tidy's checks from that build's compile
# commands on the files of src/ changed since the last clean whole run (tools/tidy.sh
# --changed, tools/tidy.base), then the threaded paths' tests under ThreadSanitizer. A
# formatting difference, a compiler warning in CI, a failing test, a sanitizer report or
# a tidy finding fails the run.
#
#   TIDY=all bash tools/test.sh      # clang-tidy on every file of src/ (what a change of
#                                    # .clang-tidy or of the tidy version needs)
#   TIDY=0 bash tools/test.sh        # without clang-tidy
#   THREAD=0 bash tools/test.sh      # without the ThreadSanitizer build
#   SANITIZE=threaded bash tools/test.sh
#                                    # the platform layer's and the threaded paths' tests
#                                    # only (a shorter run)
#
# The programs for running and the benchmarks' measurements come from the plain build
# (tools/build.sh, tools/bench.sh), not from this one.
#
# On a machine of two cores, from a clean clone and without a compiler cache, the whole
# run took 43 minutes with the other cores partly busy (measured; the sanitizer build 25.9
# of them, its suite 5.6, clang-tidy on 102 changed files 6.3, ThreadSanitizer 3.9; see
# docs/ARCHITECTURE.md, "Checks").
set -euo pipefail
cd "$(dirname "$0")/.."
inizio=$SECONDS
fase() { echo "test: $1 done after $(((SECONDS - inizio) / 60)) min $(((SECONDS - inizio) % 60)) s"; }
bash tools/deps.sh
fase packages
bash tools/format.sh
fase style
case "${SANITIZE:-full}" in
full) BUILD_DIR=build-asan bash tools/sanitize.sh ;;
threaded) BUILD_DIR=build-asan bash tools/sanitize.sh --threaded ;;
*) echo "test: SANITIZE is full or threaded" >&2; exit 2 ;;
esac
fase "build and suite (AddressSanitizer + UBSan)"
case "${TIDY:-changed}" in
changed) BUILD_DIR=build-asan bash tools/tidy.sh --changed; fase clang-tidy ;;
all) BUILD_DIR=build-asan bash tools/tidy.sh; fase clang-tidy ;;
0) ;;
*) echo "test: TIDY is changed, all or 0" >&2; exit 2 ;;
esac
if [ "${THREAD:-1}" != 0 ]; then
    BUILD_DIR=build-tsan bash tools/sanitize.sh --thread
    fase "threaded paths (ThreadSanitizer)"
fi
