#!/usr/bin/env bash
# Installs what is needed, builds the programs (without the tests and the benchmarks),
# installs the demonstration catalogue into a program folder and starts the catalogue
# on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
BUILD_TESTING=OFF bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
PROGRAM_DIR="$BUILD_DIR/bin"
if [ ! -f "$PROGRAM_DIR/DB/CatalogoZT.xdb" ]; then
  "$PROGRAM_DIR/dati"
fi
exec "$PROGRAM_DIR/Tessaro02"
