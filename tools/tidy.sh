#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on the files of src/ (or on the files
# given), from the compile commands of a configured build (build/, or $BUILD_DIR).
#
#   bash tools/tidy.sh                    # every file of src/
#   bash tools/tidy.sh src/platform/engine.cpp
#   JOBS=2 bash tools/tidy.sh
#
# Fails when a check reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
TIDY=${CLANG_TIDY:-}
if [ -z "$TIDY" ]; then
    if command -v clang-tidy-14 >/dev/null; then TIDY=clang-tidy-14; else TIDY=clang-tidy; fi
fi
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
    echo "tidy: configure and build $BUILD_DIR first (bash tools/build.sh)" >&2
    exit 2
fi
if [ $# -gt 0 ]; then
    FILES=("$@")
else
    mapfile -t FILES < <(git ls-files 'src/*.cpp')
fi
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
printf '%s\0' "${FILES[@]}" \
    | xargs -0 -r -n 1 -P "$JOBS" "$TIDY" -p "$BUILD_DIR" --quiet \
        --header-filter="^$PWD/src/" >"$LOG" 2>/dev/null || true
# The same header's finding, seen from several files, is counted once.
grep -E '^[^ ].*: (warning|error): ' "$LOG" | sort -u >"$LOG.findings" || true
n=$(wc -l <"$LOG.findings")
if [ "$n" -gt 0 ]; then
    cat "$LOG.findings"
    rm -f "$LOG.findings"
    echo "tidy: $n finding(s)" >&2
    exit 1
fi
rm -f "$LOG.findings"
echo "tidy: no finding"
