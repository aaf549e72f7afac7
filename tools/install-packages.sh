#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs every Debian 12 package that building, running and testing Abacore needs.
# Idempotent: packages already present are skipped by apt-get.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libz80ex-dev pasmo
  libstb-dev
  valgrind
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-i686 mingw-w64-tools
  wine wine32:i386 wine64 xvfb xauth xdotool imagemagick
  libgtk-4-dev libglib2.0-bin dbus dbus-daemon x11-utils xclip
  z80dasm binutils-z80
  nsis zip reuse appstream desktop-file-utils lintian help2man shared-mime-info libxml2-utils
  xdg-utils libglib2.0-bin man-db dpkg-dev
  emscripten node-acorn chromium
)

# The web page's end-to-end tests run on Node.js and npm: the machine's own when it has them.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then packages+=(nodejs npm); fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
