#!/usr/bin/env bash
# Runs every test: the reader page (Node, headless Chromium), the host build
# plain, under ASan+UBSan and under TSan, then the Windows build under Wine on
# a private headless display. Installs what is missing first. Exit status 0
# only when every suite passed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
build=${QS_BUILD:-$PWD/build}
failed=0
passed_total=0
failed_total=0

# A suite that failed with no failing test in the totals (its build broke,
# its runner or check script gave no summary) counts as one failed, so that
# the closing line never reads "0 failed" when the exit status is not 0.
settle() { # what, its status, failed_total before it
  [ "$2" -eq 0 ] && return
  failed=1
  if [ "$failed_total" -eq "$3" ]; then
    echo "$1 failed with no failing test counted: counted as one failed"
    failed_total=$((failed_total + 1))
  fi
}

# Adds a ctest run's figures to the totals.
count() {
  local log=$1 line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local f t
    f=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed_total=$((passed_total + t - f))
    failed_total=$((failed_total + f))
  fi
}

host_suite() { # name, sanitizer
  local dir=$build/$1 status before=$failed_total
  echo "== host: $1"
  if cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQORINSPY_SANITIZE="$2" >"$dir.configure.log" 2>&1 &&
     cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1; then
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --timeout 120 </dev/null 2>&1 |
      tee "$dir.test.log"
    status=${PIPESTATUS[0]}
    count "$dir.test.log"
  else
    echo "host $1: build failed"; tail -n 40 "$dir.configure.log" "$dir.build.log" 2>/dev/null
    status=1
  fi
  settle "host $1" "$status" "$before"
}

# The staff's reader page: its reading rules in Node, the page itself in
# headless Chromium. Adds node's pass and fail figures to the totals.
reader_suite() {
  local log=$build/reader.test.log passed fails status before=$failed_total
  echo "== reader page"
  timeout 300 node --test --test-reporter=tap tests/reader/*.test.js </dev/null 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  passed=$(grep -aE '^# pass [0-9]+$' "$log" | tail -n 1 | grep -oE '[0-9]+')
  fails=$(grep -aE '^# fail [0-9]+$' "$log" | tail -n 1 | grep -oE '[0-9]+')
  if [ -n "$passed" ] && [ -n "$fails" ]; then
    passed_total=$((passed_total + passed))
    failed_total=$((failed_total + fails))
  else
    echo "reader page: the test runner gave no summary"
    status=1
  fi
  settle "reader page" "$status" "$before"
}

mkdir -p "$build"
reader_suite
host_suite host ""
host_suite asan address
TSAN_OPTIONS="halt_on_error=1" host_suite tsan thread

# The release bundle, built twice and compared (about 20 s, no Wine).
echo "== release"
before=$failed_total
QS_BUILD=$build bash tests/release/release_test.sh 2>&1 | tee "$build/release-check.log"
status=${PIPESTATUS[0]}
release_line=$(grep -E '^release checks: [0-9]+ passed, [0-9]+ failed$' "$build/release-check.log")
if [ -n "$release_line" ]; then
  passed_total=$((passed_total + $(sed -E 's/.*: ([0-9]+) passed.*/\1/' <<<"$release_line")))
  failed_total=$((failed_total + $(sed -E 's/.*, ([0-9]+) failed/\1/' <<<"$release_line")))
else
  echo "release: the check script gave no summary"
  status=1
fi
settle "release" "$status" "$before"

echo "== windows (under Wine)"
export QS_BUILD=$build
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
trap qs_stop EXIT
# shellcheck source=scripts/windows-build.sh
source scripts/windows-build.sh
win=$build/win
before=$failed_total
if qs_ensure_prefix && qs_build_windows . "$win" && qs_ensure_locales "$win/locales"; then
  qs_start_xvfb && qs_start_wine
  # The display scaling test sets the user's DPI and puts it back; a run it
  # could not finish would leave it set for every later test.
  qs_wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f
  # Keeps Wine's desktop process up between tests (each GUI test then starts fast).
  "$QS_WINE" "$win/bin/wait_for_window.exe" QorinSPY.NoSuchWindow 3600 </dev/null >/dev/null 2>&1 &
  # 20 stress runs of each kind here; QORINSPY_STRESS_RUNS=50 for the full count.
  QORINSPY_STRESS_RUNS=${QORINSPY_STRESS_RUNS:-20} \
    ctest --test-dir "$win" --output-on-failure --no-tests=error --timeout 900 </dev/null 2>&1 | tee "$win.test.log"
  status=${PIPESTATUS[0]}
  count "$win.test.log"
else
  echo "windows: build failed"; tail -n 40 "$win.configure.log" "$win.build.log" 2>/dev/null
  status=1
fi
settle "windows" "$status" "$before"
qs_stop
trap - EXIT
[ "$failed_total" -eq 0 ] || failed=1

echo "all suites: $passed_total passed, $failed_total failed"
exit $failed
