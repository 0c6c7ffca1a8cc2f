#!/usr/bin/env bash
# Checks or applies the code style of .clang-format on every C and C++ file in git.
#
#   bash tools/format.sh            # check: lists the files that differ, fails if any does
#   bash tools/format.sh --fix      # rewrites the files that differ
#   bash tools/format.sh [--fix] FILE...   # only these files
#
# The style is clang-format 14's reading of .clang-format: another version may place a
# few lines differently, so the check takes version 14 where it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-}
if [ -z "$FORMAT" ]; then
    if command -v clang-format-14 >/dev/null; then FORMAT=clang-format-14; else FORMAT=clang-format; fi
fi
if ! command -v "$FORMAT" >/dev/null; then
    echo "format: $FORMAT is not installed (apt-get install clang-format-14)" >&2
    exit 2
fi
FIX=0
if [ "${1:-}" = "--fix" ]; then FIX=1; shift; fi
if [ $# -gt 0 ]; then
    FILES=("$@")
else
    mapfile -t FILES < <(git ls-files '*.cpp' '*.h' '*.c')
fi
if [ "$FIX" = 1 ]; then
    printf '%s\0' "${FILES[@]}" | xargs -0 -r -n 20 "$FORMAT" -i --style=file
    exit 0
fi
# One file per run, as many runs at once as there are cores; each prints the name of a
# file that differs.
mapfile -t DIFFER < <(printf '%s\0' "${FILES[@]}" | xargs -0 -r -n 1 -P "$(nproc)" sh -c \
    '"$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$FORMAT" | sort)
differ=${#DIFFER[@]}
if [ "$differ" -gt 0 ]; then
    printf '%s\n' "${DIFFER[@]}"
    echo "format: $differ file(s) differ from .clang-format; bash tools/format.sh --fix rewrites them" >&2
    exit 1
fi
echo "format: every file follows .clang-format"
