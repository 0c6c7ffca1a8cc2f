#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
#
# On a freshly booted machine the daily unattended upgrade often holds the package
# manager's locks for minutes, and so does another set-up started beside this one: the
# script waits for them (APT_LOCK_WAIT seconds, 600 unless set) and says so, instead of
# stopping at "Could not get lock". apt's own locks are fcntl locks, which apt waits for
# with DPkg::Lock::Timeout; a holder through flock(1) is waited for here.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
ATTESA=${APT_LOCK_WAIT:-600}

attendi_blocchi() {
    local l
    for l in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
             /var/cache/apt/archives/lock; do
        [ -e "$l" ] || continue
        if ! $SUDO flock -n "$l" true 2>/dev/null; then
            echo "deps: waiting for the package manager's lock ($l), at most $ATTESA s ..."
            if ! $SUDO flock -w "$ATTESA" "$l" true; then
                echo "deps: the package manager's lock $l is still held after $ATTESA s" >&2
                exit 1
            fi
            echo "deps: the lock is free"
        fi
    done
}

APT=(apt-get -o "DPkg::Lock::Timeout=$ATTESA")
attendi_blocchi
$SUDO "${APT[@]}" update -q
attendi_blocchi
$SUDO "${APT[@]}" install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev libgl-dev libsqlite3-dev libhpdf-dev libzip-dev zlib1g-dev \
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra poppler-utils xdg-utils \
  openssl qt6-translations-l10n xvfb openbox xdotool x11-utils libxcb1-dev \
  clang-format-14 clang-tidy-14
