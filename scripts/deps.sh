#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quorbel need, when they are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libfinal-dev libgpm-dev libcli11-dev libtoml11-dev nlohmann-json3-dev
  libgtest-dev libbenchmark-dev
  tmux hdparm
  # Fault injection into the CMOS update (tests/e2e/cmos_update_faults.sh); chattr for a
  # read-only CMOS device (tests/e2e/bad_inputs.sh).
  strace e2fsprogs
  # The manual page (lint and rendering) and the Debian package (cpack's file and dpkg-shlibdeps).
  groff-base man-db mandoc dpkg-dev file
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(clang libclang-rt-dev)
  # The package tests: lintian, the check Debian runs on every package; debootstrap for the
  # bare Debian in which the package is installed.
  packages+=(lintian debootstrap)
  # The QEMU PC test (tests/qemu): the emulator and a guest's tools; its kernel is fetched at test time.
  packages+=(qemu-system-x86 busybox-static cpio xz-utils)
fi
if [ "${1:-}" = "--fuzz" ]; then
  # The drives fuzz targets need clang 16 for std::expected; hyperfine for bench/compare_hdparm.sh.
  packages+=(clang-16 libclang-rt-16-dev hyperfine)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
