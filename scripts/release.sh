#!/usr/bin/env bash
# Builds the release bundles from this tree's commit: QorinSPY-<version>-win64.zip,
# the check kit QorinSPY-check-<version>-win64.zip, and each one's checksum
# file (<zip>.sha256), in build/release
# (or the folder given as the only argument). The folder is emptied first, so
# no earlier build leaks in; two runs on one commit give the same bytes, for
# any builder. It needs only the MinGW-w64 compiler, CMake and git
# (bash scripts/setup.sh release installs just those).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh release || exit 1

out=${1:-$PWD/build/release}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

if ! commit=$(git rev-parse --verify -q HEAD 2>/dev/null); then
  echo "release: not a git checkout with a commit" >&2
  exit 1
fi
# The bundle is a commit's: a change or an untracked file would go into it
# unseen (ignored files cannot: only tracked files are built, below).
if [ -n "$(git status --porcelain --untracked-files=all 2>/dev/null)" ]; then
  echo "release: the tree differs from its commit $commit; commit or remove these first:" >&2
  git status --short --untracked-files=all >&2
  exit 1
fi

# Every time in the zip is the commit's time; its DOS times are local times.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH TZ=UTC

# The toolchain, by its Debian package versions, for the guide's last line.
toolchain=""
for package in g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 cmake; do
  version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null) || version=unknown
  toolchain+="${toolchain:+, }$package $version"
done

rm -rf "$out"
mkdir -p "$out/source"
# Only the commit's tracked files, never what else lies in the tree.
if ! git archive --format=tar "$commit" | tar -x -C "$out/source"; then
  echo "release: could not export commit $commit" >&2
  exit 1
fi
# shellcheck source=scripts/windows-build.sh
source scripts/windows-build.sh
qs_build_windows "$out/source" "$out" QorinSPY QorinSPY-check -- -DQORINSPY_TESTS=OFF -DQORINSPY_COMMIT="$commit" \
  -DQORINSPY_TOOLCHAIN="$toolchain" || { echo "release: failed"; exit 1; }
if ! (cd "$out" && cpack) >"$out.package.log" 2>&1; then
  echo "release: packing failed:"; tail -n 40 "$out.package.log"
  exit 1
fi

zip=$(ls "$out"/QorinSPY-[0-9]*-win64.zip)
kit=$(ls "$out"/QorinSPY-check-*-win64.zip)
echo "commit:   $commit"
echo "bundle:   $zip ($(stat -c %s "$zip") bytes)"
echo "checksum: $zip.sha256"
echo "zip sha256: $(cut -d ' ' -f 1 "$zip.sha256")"
echo "exe sha256: $(sha256sum "$out/bin/QorinSPY.exe" | cut -d ' ' -f 1) ($(stat -c %s "$out/bin/QorinSPY.exe") bytes)"
echo "check kit: $kit ($(stat -c %s "$kit") bytes)"
echo "check kit zip sha256: $(cut -d ' ' -f 1 "$kit.sha256")"
echo "check kit exe sha256: $(sha256sum "$out/bin/QorinSPY-check.exe" | cut -d ' ' -f 1)"
