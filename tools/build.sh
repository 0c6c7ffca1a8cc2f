#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR).
# In CI (CI=true), or with WERROR=ON, every compiler warning is an error; a developer's
# default build only shows them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
WERROR=${WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
STRICT=""
if [ "$WERROR" = ON ]; then STRICT="-Werror"; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DBUILD_TESTING=${BUILD_TESTING:-ON} -DCMAKE_CXX_FLAGS="$STRICT" -DCMAKE_C_FLAGS="$STRICT" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
