#!/usr/bin/env bash
# Builds with optimisation and runs every benchmark; each prints its ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench} BUILD_TYPE=Release bash tools/build.sh
for b in build-bench/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
