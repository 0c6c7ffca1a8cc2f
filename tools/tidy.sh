#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on the files of src/ (or on the files
# given), from the compile commands of a configured build (build/, or $BUILD_DIR).
#
#   bash tools/tidy.sh                    # every file of src/
#   bash tools/tidy.sh --changed          # the files changed since tools/tidy.base
#   bash tools/tidy.sh src/platform/engine.cpp
#   JOBS=2 bash tools/tidy.sh
#
# tools/tidy.base names the last commit whose whole run found nothing. --changed (what
# CI runs) takes the files of src/ that differ from it, committed or not: each .cpp file
# changed, and each .cpp file that includes a changed header. After a whole run that
# finds nothing, write the commit it ran on into tools/tidy.base. A change of .clang-tidy,
# or a clone without that commit (a shallow one), gets the whole run.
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
if [ "${1:-}" = --changed ]; then
    shift
    BASE=$(sed -n 's/^\([0-9a-f]\{40\}\).*/\1/p' tools/tidy.base)
    if git cat-file -e "$BASE^{commit}" 2>/dev/null && git diff --quiet "$BASE" -- .clang-tidy; then
        mapfile -t CHANGED < <(git diff --name-only "$BASE" -- 'src/*.cpp' 'src/*.h')
        FILES=()
        for f in "${CHANGED[@]}"; do
            [ -f "$f" ] || continue
            case "$f" in
            *.cpp) FILES+=("$f") ;;
            *.h) mapfile -t -O "${#FILES[@]}" FILES < <(git grep -l -E "[\"/]$(basename "$f")\"" -- 'src/*.cpp' || true) ;;
            esac
        done
        if [ ${#FILES[@]} -gt 0 ]; then
            mapfile -t FILES < <(printf '%s\n' "${FILES[@]}" | sort -u)
        fi
        echo "tidy: ${#FILES[@]} file(s) changed since $(git rev-parse --short "$BASE")"
        if [ ${#FILES[@]} -eq 0 ]; then
            echo "tidy: no finding"
            exit 0
        fi
    else
        echo "tidy: .clang-tidy changed since $BASE (tools/tidy.base), or that commit is not in this clone: every file"
        mapfile -t FILES < <(git ls-files 'src/*.cpp')
    fi
elif [ $# -gt 0 ]; then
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
