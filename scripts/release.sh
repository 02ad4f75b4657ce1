#!/usr/bin/env bash
# Builds the release bundle from this tree: QorinSPY-<version>-win64.zip and
# its checksum file QorinSPY-<version>-win64.zip.sha256, in build/release (or
# the folder given as the only argument). The folder is emptied first, so no
# earlier build leaks in; two runs on one commit give the same bytes.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

out=${1:-$PWD/build/release}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
jobs=$(nproc 2>/dev/null || echo 2)

# Every time in the zip is the commit's time; its DOS times are local times.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || [ -z "$SOURCE_DATE_EPOCH" ]; then
    echo "release: not a git checkout: set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH TZ=UTC
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
  echo "release: warning: the tree differs from its commit; this bundle is not that commit's"
fi

rm -rf "$out"
if ! { cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$out.configure.log" 2>&1 &&
       cmake --build "$out" -j "$jobs" --target QorinSPY >"$out.build.log" 2>&1 &&
       (cd "$out" && cpack) >"$out.package.log" 2>&1; }; then
  echo "release: failed:"; tail -n 40 "$out.configure.log" "$out.build.log" "$out.package.log" 2>/dev/null
  exit 1
fi

zip=$(ls "$out"/QorinSPY-*-win64.zip)
echo "bundle:   $zip ($(stat -c %s "$zip") bytes)"
echo "checksum: $zip.sha256"
echo "zip sha256: $(cut -d ' ' -f 1 "$zip.sha256")"
echo "exe sha256: $(sha256sum "$out/bin/QorinSPY.exe" | cut -d ' ' -f 1) ($(stat -c %s "$out/bin/QorinSPY.exe") bytes)"
