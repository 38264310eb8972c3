#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing TAVRO need, when missing.
#   scripts/deps.sh           the Linux build and its tests (the window read through the
#                             accessibility bus on a virtual display among them)
#   scripts/deps.sh windows   also the Windows cross-build and Wine to test it (about 1 GB)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev fonts-noto-cjk libhamlib-utils
          help2man dpkg-dev lintian
          xvfb dbus at-spi2-core python3-dbus)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi
if [ "${1:-}" = windows ]; then
  # GoogleTest is built for Windows from the source that the googletest package installs.
  # The window's tests: a virtual display, Wine's own fonts (title-bar buttons), screenshots;
  # socat joins two pseudo-terminals as a null-modem pair for the CAT port under Wine.
  # The installer: NSIS cross-builds it here.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 zip xvfb fonts-wine imagemagick socat nsis)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
