#!/usr/bin/env bash
# Installs what is needed, builds, installs the demonstration catalogue into a
# program folder and starts the catalogue on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
PROGRAM_DIR="$BUILD_DIR/bin"
if [ -x "$PROGRAM_DIR/dati" ] && [ ! -f "$PROGRAM_DIR/DB/CatalogoZT.xdb" ]; then
  "$PROGRAM_DIR/dati"
fi
if [ -x "$PROGRAM_DIR/Tessaro02" ]; then
  exec "$PROGRAM_DIR/Tessaro02"
fi
echo "Built into $PROGRAM_DIR; the catalogue program is not part of this build yet."
