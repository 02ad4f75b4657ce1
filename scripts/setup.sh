#!/usr/bin/env bash
# Installs what the builds need on Debian 12: everything (no argument), or
# with "release" only what scripts/release.sh needs (the compiler, CMake and
# git). Idempotent: apt is only asked when a package is missing, so a second
# run costs a dpkg query.
set -euo pipefail

release_packages=(
  cmake make                                      # the build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64  # the Windows compiler
  git                                             # the commit: its files, id and date
)
packages=(
  "${release_packages[@]}"
  g++ googletest                                  # host build and its tests
  wine wine64 fonts-wine                          # running it
  xvfb xdotool x11-utils imagemagick fonts-wqy-microhei  # headless display, screenshots, CJK
  unzip                                           # the release check
  locales                                         # locale sources: a user locale apart from the system's under Wine
  nodejs chromium                                 # the reader page's tests (node --test, headless browser)
  gnuplot-nox                                     # the benchmark's latency picture
)
case ${1:-all} in
  all) ;;
  release) packages=("${release_packages[@]}") ;;
  *) echo "setup: unknown group $1 (all or release)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: must run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi
