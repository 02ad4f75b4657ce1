#!/usr/bin/env bash
# A short soak of the benchmark's driver, the mode `scripts/bench.sh --soak`
# runs, so that it cannot rot unseen between benchmark runs. The driver runs
# from a folder of its own that holds only it and QorinSPY.exe, as the
# benchmark's build leaves them on a fresh clone: a driver that starts any
# other exe (the tests' build lies beside it in the test build) fails here.
# Arguments: the Wine runner, the folder of the built exes, the minutes, and
# the folder to run in (emptied first).
set -uo pipefail
wine_run=$1
bin=$2
minutes=$3
dir=$4

rm -rf "$dir"
mkdir -p "$dir"
cp "$bin/bench_driver.exe" "$bin/QorinSPY.exe" "$dir/" || exit 1

# Into a file, not ctest's pipe: a Wine process the driver wakes could
# inherit the pipe and hold ctest for ever.
start=$SECONDS
timeout 120 "$wine_run" "$dir/bench_driver.exe" soak "$minutes" </dev/null >"$dir/driver.out" 2>&1
status=$?
tr -d '\r' <"$dir/driver.out" >"$dir/driver.txt"
cat "$dir/driver.txt"
echo "soak of $minutes min: driver status $status after $((SECONDS - start)) s"

result() { sed -n "s/^R $1 //p" "$dir/driver.txt"; }
failed=0
expect() { # what, key, expected value
  local got
  got=$(result "$2")
  if [ "$got" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: $2 is '${got:-missing}', not '$3'"
    failed=1
  fi
}
if [ "$status" -eq 0 ]; then
  echo "ok   the driver ended with 0"
else
  echo "FAIL the driver ended with $status"
  failed=1
fi
expect "the copied text was the last 20 changes, oldest first" soak.copied_text ok
expect "the program ended with 0 after the box's dismissal" soak.exit_code 0
changes=$(result soak.changes)
if [[ $changes =~ ^[0-9]+ ]] && [ "${changes%%.*}" -gt 20 ]; then
  echo "ok   more changes than the copy holds ($changes)"
else
  echo "FAIL more changes than the copy holds: soak.changes is '${changes:-missing}'"
  failed=1
fi
exit "$failed"
