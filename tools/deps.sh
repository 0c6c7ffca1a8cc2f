#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev libgl-dev libsqlite3-dev libhpdf-dev libzip-dev zlib1g-dev \
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra poppler-utils xdg-utils \
  openssl qt6-translations-l10n xvfb openbox xdotool x11-utils \
  clang-format-14 clang-tidy-14
