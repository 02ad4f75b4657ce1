# Sourced by run.sh, test.sh, release.sh and bench.sh: the one way the
# Windows tree is configured and built. Needs only the MinGW-w64 compiler and
# CMake (no Wine: the release builds with it too).

# qs_build_windows SOURCE BUILD [TARGET...] [-- CMAKE_OPTION...]
# Configures BUILD from SOURCE for Windows and builds the targets (none: all),
# logging to BUILD.configure.log and BUILD.build.log; on failure prints
# their last lines and returns 1.
qs_build_windows() {
  local source=$1 build=$2
  shift 2
  local targets=() options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  [ "${1:-}" = -- ] && shift
  options=("$@")
  if cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/toolchain-mingw-w64-x86_64.cmake" \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >"$build.configure.log" 2>&1 &&
     cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" "${targets[@]}" >"$build.build.log" 2>&1; then
    return 0
  fi
  echo "windows build failed:"
  tail -n 40 "$build.configure.log" "$build.build.log" 2>/dev/null
  return 1
}
