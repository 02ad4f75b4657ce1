#!/usr/bin/env bash
# Measures QorinSPY.exe under Wine on a private headless display and prints
# one table: each figure beside a reference measured in the same run (the two
# reference windows this benchmark builds, or the design's bound) and the
# ratio. Not part of the tests (but for a six-second soak of its driver,
# bench/soak_check.sh); shares their set-up and Wine prefix, so do not run it
# while scripts/test.sh runs.
#
#   bash scripts/bench.sh            the full benchmark (about 16 minutes)
#   bash scripts/bench.sh --quick    every figure with fewer samples (about 4 minutes)
#   bash scripts/bench.sh --soak M   the soak instead: M minutes of changes
#
# Everything lands in build/bench/: table.md, results.txt (every figure by
# key), capture.csv, latency.csv, growth.csv, soak.csv, capture.png,
# latency.png. A full run also copies the pictures to docs/, where the README
# shows them.
set -uo pipefail
cd "$(dirname "$0")/.."

quick=0
soak_minutes=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --soak) soak_minutes=${2:-}; shift ;;
    *) echo "usage: bash scripts/bench.sh [--quick] [--soak MINUTES]" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$soak_minutes" ] && ! [[ $soak_minutes =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  echo "bench: --soak needs a number of minutes" >&2; exit 2
fi

bash scripts/setup.sh || exit 1
export QS_BUILD=${QS_BUILD:-$PWD/build}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
win=$QS_BUILD/win
bin=$win/bin
out=$QS_BUILD/bench
mkdir -p "$out"
results=$out/results.txt
log=$out/driver.log
: >"$results"
: >"$log"
trap qs_stop EXIT
trap 'exit 130' INT TERM

if [ "$quick" -eq 1 ]; then
  holds=20 flips=40 idle_slices=1 idle_s=10 load_slices=1 load_s=5
  first_mark=200 second_mark=1000 starts=5 ends=5 bursts=2
else
  holds=100 flips=200 idle_slices=3 idle_s=10 load_slices=2 load_s=5
  first_mark=1000 second_mark=10000 starts=10 ends=20 bursts=5
fi

# --- build, display, Wine ---
# shellcheck source=scripts/windows-build.sh
source scripts/windows-build.sh
qs_ensure_prefix || exit 1
qs_build_windows . "$win" bench || exit 1
# Wine left running in this prefix (an interrupted run) is tied to another
# display: stop it, so that every process of this run draws on ours.
qs_stop
qs_start_xvfb || exit 1
qs_start_wine
# Keeps Wine's desktop process up, quietly, for every start to find it.
"$QS_WINE" "$bin/bench_driver.exe" hold </dev/null >/dev/null 2>&1 &

started=$(date +%s)
failed=0

# Runs one driver measurement; its result lines go to results.txt, its CSV
# lines to the named file, its progress to the terminal and the log.
measure() { # csv-file|-, timeout-seconds, driver arguments...
  local csv=$1 limit=$2
  shift 2
  echo "== $*"
  timeout "$limit" "$QS_WINE" "$bin/bench_driver.exe" "$@" </dev/null \
      2> >(tee -a "$log" >&2) |
    while IFS= read -r line; do
      line=${line%$'\r'}
      case $line in
        "R "*) echo "${line#R }" >>"$results" ;;
        "CSV "*) [ "$csv" != - ] && echo "${line#CSV }" >>"$csv" ;;
        "MARK nice "*) thread_nice "${line#MARK nice }" ;;
      esac
    done
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || { echo "   failed (status $status)"; failed=1; }
}

# --- host-side CPU: the Wine process of an exe and the wineserver ---

# The Linux process of the Windows program with that exe name in our prefix.
linux_pid_of() {
  local dir
  for dir in /proc/[0-9]*; do
    grep -qaiF "$1" "$dir/cmdline" 2>/dev/null || continue
    grep -qaxF "WINEPREFIX=$WINEPREFIX" <(tr '\0' '\n' <"$dir/environ" 2>/dev/null) || continue
    echo "${dir#/proc/}"
    return 0
  done
  return 1
}

wineserver_pid() {
  local dir
  for dir in /proc/[0-9]*; do
    case $(cat "$dir/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
    grep -qaxF "WINEPREFIX=$WINEPREFIX" <(tr '\0' '\n' <"$dir/environ" 2>/dev/null) || continue
    echo "${dir#/proc/}"
    return 0
  done
  return 1
}

# "ticks nanoseconds" of a process: utime+stime from /proc/PID/stat (clock
# ticks, all threads) and the scheduler's run time summed over its threads.
cpu_of() {
  local ticks ns
  ticks=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $12 + $13}')
  ns=$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}')
  echo "${ticks:-0} ${ns:-0}"
}

# Host CPU of one subject over one marked stretch: the driver starts it and
# marks the stretch; the host's counters are read at the marks. Each call
# adds its figures under the key (summed by total).
measure_marked() { # key exe-name timeout-seconds driver-arguments...
  local key=$1 exe=$2 limit=$3 pid= server= t0= t1= a0= a1= s0= s1=
  shift 3
  echo "== $*"
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      "MARK started") pid=$(linux_pid_of "$exe"); server=$(wineserver_pid) ;;
      "MARK begin") t0=$(date +%s%N); a0=$(cpu_of "$pid"); s0=$(cpu_of "$server") ;;
      "MARK end")
        t1=$(date +%s%N); a1=$(cpu_of "$pid"); s1=$(cpu_of "$server") ;;
      "R "*) echo "${line#R }" >>"$results" ;;
    esac
  done < <(timeout "$limit" "$QS_WINE" "$bin/bench_driver.exe" "$@" \
             </dev/null 2> >(tee -a "$log" >&2))
  if [ -z "$t1" ] || [ -z "$pid" ]; then
    echo "   failed: no marks or no process"; failed=1; return
  fi
  read -r at0 an0 <<<"$a0"; read -r at1 an1 <<<"$a1"
  read -r st0 sn0 <<<"$s0"; read -r st1 sn1 <<<"$s1"
  {
    echo "$key.host_wall_ms $(( (t1 - t0) / 1000000 ))"
    echo "$key.host_process_ticks $((at1 - at0))"
    echo "$key.host_server_ticks $((st1 - st0))"
    echo "$key.host_process_ms $(awk -v n=$((an1 - an0)) 'BEGIN{printf "%.3f", n / 1e6}')"
    echo "$key.host_server_ms $(awk -v n=$((sn1 - sn0)) 'BEGIN{printf "%.3f", n / 1e6}')"
  } >>"$results"
}

# Idle cost of one subject over one slice of idle_s seconds.
measure_idle() { # program|poll_only|floor|bare exe-name
  measure_marked "idle.$1" "$2" $((idle_s + 60)) idle "$1" "$idle_s"
}

# Cost of one subject over one slice of load_s seconds of a load.
measure_load() { # real|spurious program|poll_only|bare exe-name
  measure_marked "load.$1.$2" "$3" $((load_s + 60)) load "$2" "$1" "$load_s"
}

# --- the table ---

total() { # key: the sum of every figure under it, or "?" when none
  awk -v k="$1" '$1 == k { s += $2; n++ } END { if (n) printf "%.3f", s; else print "?" }' "$results"
}
value() { # key: the figure, or "?" when missing
  awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); v = $0 } END { print (v == "" ? "?" : v) }' "$results"
}
# printf-formats numeric keys; a missing or non-numeric figure shows as it is.
fmt() { # format key...
  local format=$1 key v
  shift
  local args=()
  for key in "$@"; do
    v=$(value "$key")
    [[ $v =~ ^-?[0-9.]+$ ]] || { echo "$v"; return; }
    args+=("$v")
  done
  # shellcheck disable=SC2059
  printf "$format" "${args[@]}"
}
ratio() { # numerator-key denominator-key
  awk -v a="$(value "$1")" -v b="$(value "$2")" \
    'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) print "?"; else if (b + 0 == 0) print "n/a (reference 0)"; else printf "×%.2f", a / b }'
}
percent() { # cpu-ms-key wall-ms-key
  awk -v c="$(value "$1")" -v w="$(value "$2")" \
    'BEGIN { if (c !~ /^[0-9.]+$/ || w + 0 == 0) print "?"; else printf "%.3f %%", 100 * c / w }'
}
# Sums two keys into a third (process + server).
sum_into() { # target a b
  awk -v a="$(value "$2")" -v b="$(value "$3")" -v k="$1" 'BEGIN { printf "%s %.3f\n", k, a + b }' >>"$results"
}
growth() { # counter name: "start / first / second | growth first -> second"
  local s f e
  s=$(value "growth.start.$1"); f=$(value "growth.first.$1"); e=$(value "growth.second.$1")
  if [[ $f =~ ^[0-9]+$ ]] && [[ $e =~ ^[0-9]+$ ]]; then
    echo "$s / $f / $e | growth ${first_mark} → ${second_mark}: $(printf '%+d' $((e - f)))"
  else
    echo "$e | –"  # not available: the reason once
  fi
}

# "P % (captured/holds)" of one program's holds of one length.
captured() { # hooked|poll_only length-ms
  local k="capture.$1.$2ms"
  fmt "%.1f %% (%.0f/%.0f)" "$k.percent" "$k.captured" "$k.holds"
}
capture_row() { # length-ms target-text
  echo "| 1 | Holds of $1 ms that left the thief's line with its handle, class, title and path | $(captured hooked "$1") | poll-only $(captured poll_only "$1"); the poll's design d/50 = $(fmt '%.0f %%' "capture.design.$1ms.percent") | $2 |"
}
# "P % (captured/brief)" of the holds of one length that stayed brief.
captured_brief() { # loaded|witness_loaded|hooked length-ms
  local k="capture.$1.$2ms"
  fmt "%.1f %% (%.0f/%.0f)" "$k.brief_percent" "$k.brief_captured" "$k.brief"
}
loaded_row() { # length-ms target-text
  echo "| 1 | … under load: holds of $1 ms that stayed brief and left the thief's line | $(captured_brief loaded "$1") | witness $(captured_brief witness_loaded "$1"); every hold, stretched ones too: $(captured loaded "$1") | $2 |"
}
# The thief's measured hold of one length, quiet and loaded: "p50 / max ms".
held() { # length-ms
  echo "$(fmt '%.1f / %.0f' "capture.hooked.$1ms.held_ms.p50" "capture.hooked.$1ms.held_ms.max") | $(fmt '%.1f / %.0f' "capture.loaded.$1ms.held_ms.p50" "capture.loaded.$1ms.held_ms.max")"
}
# A subject's CPU as a share of the wall time, from the sums under its key.
cpu_percent() { # key-prefix cpu-measure [wall-measure]
  percent "$1.sum.$2" "$1.sum.${3:-wall_ms}"
}

# The program's named threads and the niceness the capture gave them.
thread_nices() {
  awk -F'|' '{ printf "%s%s %s %s", (n++ ? ", " : ""), $1, $2, $3 } END { if (!n) printf "none named" }' \
    "$out/thread-nice.txt" 2>/dev/null
}

print_table() {
  local tck
  tck=$(getconf CLK_TCK)
  local s m
  for s in idle.program idle.poll_only idle.floor idle.bare \
           load.real.program load.real.poll_only load.real.bare \
           load.spurious.program load.spurious.poll_only load.spurious.bare; do
    for m in thread_cpu_ms wall_ms host_wall_ms host_process_ticks host_server_ticks host_process_ms host_server_ms; do
      echo "$s.sum.$m $(total "$s.$m")" >>"$results"
    done
    sum_into "$s.sum.host_total_ms" "$s.sum.host_process_ms" "$s.sum.host_server_ms"
    awk -v p="$(value "$s.sum.host_process_ticks")" -v q="$(value "$s.sum.host_server_ticks")" \
      -v t="$tck" -v k="$s.sum.host_ticks_ms" 'BEGIN { printf "%s %.3f\n", k, (p + q) * 1000 / t }' >>"$results"
  done
  local size bare_size poll_size
  size=$(stat -c %s "$bin/QorinSPY.exe")
  bare_size=$(stat -c %s "$bin/bench_bare_window.exe")
  poll_size=$(stat -c %s "$bin/QorinSPY_poll_only.exe")
  echo "size.program_bytes $size" >>"$results"

  cat <<EOF
| # | Figure | QorinSPY | Reference, same run | Ratio / target |
|---|---|---|---|---|
$(capture_row 2 "report")
$(capture_row 5 "target ≥ 99 %")
$(capture_row 10 "target ≥ 99 %")
$(capture_row 20 "target ≥ 99 %")
$(capture_row 50 "target ≥ 99 %")
| 1 | … the witness, a hook of the driver's own that reads the foreground in its callback: holds of 2 / 5 / 10 / 20 / 50 ms it saw held | $(fmt '%.0f / %.0f / %.0f / %.0f / %.0f %%' capture.witness.2ms.percent capture.witness.5ms.percent capture.witness.10ms.percent capture.witness.20ms.percent capture.witness.50ms.percent) | holds the program missed that the witness saw: $(fmt '%.0f' capture.hooked.missed_but_witnessed) | |
| 1 | Under load, in the same turn of runs: $(fmt '%.0f' capture.load.processes) CPU-bound processes (2 per core) at above-normal priority (Linux nice $(value capture.load.nice); the thief, the witness, the wineserver, Wine's desktop and the X server nice $(value capture.driver.nice); the program's threads the niceness of their own Windows priority: $(thread_nices)) | | | |
$(loaded_row 2 "report")
$(loaded_row 5 "target ≥ 99 %")
$(loaded_row 10 "target ≥ 99 %")
$(loaded_row 20 "target ≥ 99 %")
$(loaded_row 50 "target ≥ 99 %")
| 1 | … holds under load the program missed that the witness saw: all / those that stayed brief | $(fmt '%.0f / %.0f' capture.loaded.missed_but_witnessed capture.loaded.missed_brief_but_witnessed) | quiet: $(fmt '%.0f' capture.hooked.missed_but_witnessed) | |
| 1 | … the thief's measured hold (just before its SetForegroundWindow → the return of home's), p50 / max, quiet \| loaded: 2 ms; 5 ms; 10 ms; 20 ms; 50 ms | $(held 2); $(held 5); $(held 10); $(held 20); $(held 50) ms | stayed brief (at most twice as long, or 5 ms over): quiet $(fmt '%.0f / %.0f / %.0f / %.0f / %.0f' capture.hooked.2ms.brief capture.hooked.5ms.brief capture.hooked.10ms.brief capture.hooked.20ms.brief capture.hooked.50ms.brief), loaded $(fmt '%.0f / %.0f / %.0f / %.0f / %.0f' capture.loaded.2ms.brief capture.loaded.5ms.brief capture.loaded.10ms.brief capture.loaded.20ms.brief capture.loaded.50ms.brief) of $(fmt '%.0f' capture.loaded.2ms.holds) each | |
| 1 | … hold's start → the thief's line's time stamp: p50 / p90 / p99 / max | $(fmt '%.1f / %.1f / %.1f / %.1f ms' capture.hooked.detection_ms.p50 capture.hooked.detection_ms.p90 capture.hooked.detection_ms.p99 capture.hooked.detection_ms.max) | witness, to its sight: $(fmt '%.1f / %.1f / %.1f / %.1f ms' capture.witness.detection_ms.p50 capture.witness.detection_ms.p90 capture.witness.detection_ms.p99 capture.witness.detection_ms.max); poll-only, the holds it saw: $(fmt '%.1f / %.1f / %.1f / %.1f ms' capture.poll_only.detection_ms.p50 capture.poll_only.detection_ms.p90 capture.poll_only.detection_ms.p99 capture.poll_only.detection_ms.max) | $(fmt '%.0f' capture.hooked.runs) runs of each; lines of no window of the run: $(fmt '%.0f / %.0f' capture.hooked.other_lines capture.poll_only.other_lines) |
| 2 | End to end, flip → handle label: p50 / p90 / p99 / max (${flips} flips) | $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency.end_to_end_ms.p50 latency.end_to_end_ms.p90 latency.end_to_end_ms.p99 latency.end_to_end_ms.max) | poll-only $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency_poll_only.end_to_end_ms.p50 latency_poll_only.end_to_end_ms.p90 latency_poll_only.end_to_end_ms.p99 latency_poll_only.end_to_end_ms.max) | target p50 ≤ 5, p99 ≤ 25 ms |
| 2 | Detection, flip → line's time stamp: p50 / p90 / p99 / max | $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency.detection_ms.p50 latency.detection_ms.p90 latency.detection_ms.p99 latency.detection_ms.max) | poll-only $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency_poll_only.detection_ms.p50 latency_poll_only.detection_ms.p90 latency_poll_only.detection_ms.p99 latency_poll_only.detection_ms.max) (design: within one 50 ms turn) | mean $(fmt '%.1f ms' latency.detection_ms.mean), poll-only $(fmt '%.1f ms' latency_poll_only.detection_ms.mean) |
| 2 | Display, time stamp → handle label: p50 / p90 / p99 / max | $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency.display_ms.p50 latency.display_ms.p90 latency.display_ms.p99 latency.display_ms.max) | poll-only $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency_poll_only.display_ms.p50 latency_poll_only.display_ms.p90 latency_poll_only.display_ms.p99 latency_poll_only.display_ms.max) | mean $(fmt '%.1f ms' latency.display_ms.mean), poll-only $(fmt '%.1f ms' latency_poll_only.display_ms.mean) |
| 2 | … the driver's own SetForegroundWindow call (counted in detection), p50 / max | $(fmt '%.1f / %.1f ms' latency.set_foreground_ms.p50 latency.set_foreground_ms.max) | poll-only rounds $(fmt '%.1f / %.1f ms' latency_poll_only.set_foreground_ms.p50 latency_poll_only.set_foreground_ms.max) | |
| 3 | Idle CPU, own threads (Windows thread times, 10 ms ticks), $((idle_slices * idle_s)) s each in ${idle_slices} × ${idle_s} s taken in turn | $(cpu_percent idle.program thread_cpu_ms) | floor $(cpu_percent idle.floor thread_cpu_ms), poll-only $(cpu_percent idle.poll_only thread_cpu_ms), bare $(cpu_percent idle.bare thread_cpu_ms) | $(ratio idle.program.sum.thread_cpu_ms idle.floor.sum.thread_cpu_ms) floor, $(ratio idle.program.sum.thread_cpu_ms idle.poll_only.sum.thread_cpu_ms) poll-only |
| 3 | Idle CPU, host: process + wineserver, utime+stime (${tck} ticks/s) | $(cpu_percent idle.program host_ticks_ms host_wall_ms) | floor $(cpu_percent idle.floor host_ticks_ms host_wall_ms), poll-only $(cpu_percent idle.poll_only host_ticks_ms host_wall_ms), bare $(cpu_percent idle.bare host_ticks_ms host_wall_ms) | $(ratio idle.program.sum.host_ticks_ms idle.floor.sum.host_ticks_ms) floor, $(ratio idle.program.sum.host_ticks_ms idle.poll_only.sum.host_ticks_ms) poll-only |
| 3 | Idle CPU, host: process + wineserver, scheduler run time (ns) | $(cpu_percent idle.program host_total_ms host_wall_ms) | floor $(cpu_percent idle.floor host_total_ms host_wall_ms), poll-only $(cpu_percent idle.poll_only host_total_ms host_wall_ms), bare $(cpu_percent idle.bare host_total_ms host_wall_ms) | $(ratio idle.program.sum.host_total_ms idle.floor.sum.host_total_ms) floor (target ≤ 1.10), $(ratio idle.program.sum.host_total_ms idle.poll_only.sum.host_total_ms) poll-only, $(ratio idle.program.sum.host_total_ms idle.bare.sum.host_total_ms) bare |
| 3 | … of which the process alone / the wineserver | $(fmt '%.1f / %.1f ms' idle.program.sum.host_process_ms idle.program.sum.host_server_ms) | floor $(fmt '%.1f / %.1f ms' idle.floor.sum.host_process_ms idle.floor.sum.host_server_ms), poll-only $(fmt '%.1f / %.1f ms' idle.poll_only.sum.host_process_ms idle.poll_only.sum.host_server_ms), bare $(fmt '%.1f / %.1f ms' idle.bare.sum.host_process_ms idle.bare.sum.host_server_ms) | |
| 4 | CPU during $(fmt '%.0f' load.real.program.per_second) real changes a second (driver's windows), host: process + wineserver, run time; $((load_slices * load_s)) s each in ${load_slices} × ${load_s} s taken in turn | $(cpu_percent load.real.program host_total_ms host_wall_ms) | poll-only $(cpu_percent load.real.poll_only host_total_ms host_wall_ms), bare window under the same changes $(cpu_percent load.real.bare host_total_ms host_wall_ms) | $(ratio load.real.program.sum.host_total_ms load.real.poll_only.sum.host_total_ms) poll-only |
| 4 | … of which the process alone / the wineserver | $(fmt '%.1f / %.1f ms' load.real.program.sum.host_process_ms load.real.program.sum.host_server_ms) | poll-only $(fmt '%.1f / %.1f ms' load.real.poll_only.sum.host_process_ms load.real.poll_only.sum.host_server_ms), bare $(fmt '%.1f / %.1f ms' load.real.bare.sum.host_process_ms load.real.bare.sum.host_server_ms) | process alone $(ratio load.real.program.sum.host_process_ms load.real.poll_only.sum.host_process_ms) poll-only |
| 4 | CPU during $(fmt '%.0f' load.spurious.program.per_second) spurious focus events a second (NotifyWinEvent naming a window without the foreground), host: process + wineserver, run time | $(cpu_percent load.spurious.program host_total_ms host_wall_ms) | poll-only $(cpu_percent load.spurious.poll_only host_total_ms host_wall_ms), bare window under the same events $(cpu_percent load.spurious.bare host_total_ms host_wall_ms) | $(ratio load.spurious.program.sum.host_total_ms load.spurious.poll_only.sum.host_total_ms) poll-only |
| 4 | … of which the process alone / the wineserver | $(fmt '%.1f / %.1f ms' load.spurious.program.sum.host_process_ms load.spurious.program.sum.host_server_ms) | poll-only $(fmt '%.1f / %.1f ms' load.spurious.poll_only.sum.host_process_ms load.spurious.poll_only.sum.host_server_ms), bare $(fmt '%.1f / %.1f ms' load.spurious.bare.sum.host_process_ms load.spurious.bare.sum.host_server_ms) | process alone $(ratio load.spurious.program.sum.host_process_ms load.spurious.poll_only.sum.host_process_ms) poll-only |
| 5 | Working set, KiB: start / ${first_mark} / ${second_mark} changes | $(growth working_set_kib) KiB | target: no growth |
| 5 | Private bytes (commit charge), KiB | $(growth private_bytes_kib) | target: no growth |
| 5 | Resident private memory (Wine's PagefileUsage = Linux RssAnon), KiB | $(growth resident_private_kib) KiB | target: no growth |
| 5 | Kernel handles (system handle list; GetProcessHandleCount answers 0 under Wine 8) | $(growth handles) | target: no growth |
| 5 | GDI objects | $(growth gdi_objects) | target: no growth |
| 5 | USER objects | $(growth user_objects) | target: no growth |
| 6 | Start-up, process creation → window visible: median / max of ${starts} | $(fmt '%.0f / %.0f ms' startup.program_ms.p50 startup.program_ms.max) | bare window $(fmt '%.0f / %.0f ms' startup.bare_ms.p50 startup.bare_ms.max) | $(ratio startup.program_ms.p50 startup.bare_ms.p50) (target ≤ 1.5) |
| 7 | End after the close, while the foreground flips: median / max of ${ends} | $(fmt '%.0f / %.0f ms' ends.after_close_ms.p50 ends.after_close_ms.max) | bound: workers' 50 ms turn | target ≤ 500 ms |
| 7 | End after the box's dismissal, while the foreground flips: median / max of ${ends} | $(fmt '%.0f / %.0f ms' ends.after_box_ms.p50 ends.after_box_ms.max) | bound: workers' 50 ms turn | target ≤ 500 ms |
| 8 | Burst of 100 changes in $(fmt '%.0f ms' burst.length_ms.p50): first change → last on labels and log, median / max of ${bursts} | $(fmt '%.0f / %.0f ms' burst.first_to_last_label_ms.p50 burst.first_to_last_label_ms.max) | the burst's own length, $(fmt '%.0f' burst.length_ms.p50) ms | last change → label $(fmt '%.0f / %.0f ms' burst.last_to_label_ms.p50 burst.last_to_label_ms.max) |
| 8 | … changes that became lines (of the 20 copied) / time between their stamps | $(fmt '%.0f lines / %.1f ms' burst.records.p50 burst.tracker_period_ms.p50) | changes 10 ms apart (the poll alone: one line per 50 ms turn) | |
| 9 | Size of QorinSPY.exe | $((size / 1024)) KiB ($size bytes) | poll-only $((poll_size / 1024)) KiB, bare window $((bare_size / 1024)) KiB | target ≤ 300 KiB |
| – | Parts: tracker's probes on a change (4 probes) / GetModuleFileNameExW alone, p50 | $(fmt '%.0f / %.0f µs' probe.change_turn_us.p50 probe.module_path_us.p50) | GetForegroundWindow $(fmt '%.0f µs' probe.foreground_us.p50) | |
| – | Parts: a 50 ms wait on the workers' re-armed timer / on a new timer per wait: p50 / max period | $(fmt '%.2f / %.1f ms' wait.rearmed_timer_ms.p50 wait.rearmed_timer_ms.max) | $(fmt '%.2f / %.1f ms' wait.new_timer_ms.p50 wait.new_timer_ms.max) | |
| – | Parts: caption posted by a worker → label text set on the UI thread, p50 / max | $(fmt '%.2f / %.1f ms' caption.post_to_label_ms.p50 caption.post_to_label_ms.max) | driver's label poll every $(fmt '%.2f ms' clock.poll_period_ms.p50) | |
EOF
}

# Wine's desktop process keeps the output of whichever process starts it:
# started by a measurement, it would hold that measurement's pipes open and
# the script would wait on them for ever. Measure only once the hold has it up.
for ((i = 0; i < 300; i++)); do linux_pid_of explorer.exe >/dev/null && break; sleep 0.1; done
linux_pid_of explorer.exe >/dev/null || { echo "bench: Wine's desktop did not start"; exit 1; }

# --- the soak ---
if [ -n "$soak_minutes" ]; then
  : >"$out/soak.csv"
  measure "$out/soak.csv" "$(awk -v m="$soak_minutes" 'BEGIN{printf "%d", m * 60 + 300}')" soak "$soak_minutes"
  {
    echo "| Minute | Changes | Working set, KiB | Resident private, KiB | Handles |"
    echo "|---|---|---|---|---|"
    tail -n +2 "$out/soak.csv" | awk -F, '{ printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }'
    echo
    echo "Soak of $(fmt "%g" soak.minutes) min, $(fmt '%.0f' soak.changes) changes 100 ms apart, button never pressed;"
    echo "at the end: private bytes $(value soak.end.private_bytes_kib), GDI $(value soak.end.gdi_objects),"
    echo "USER $(value soak.end.user_objects); copied text: $(value soak.copied_text); exit code $(value soak.exit_code)."
  } | tee "$out/soak.md"
  exit "$failed"
fi

# --- the benchmark ---
: >"$out/latency.csv"; : >"$out/growth.csv"; : >"$out/capture.csv"
measure - 120 parts
# "NICE EXE NAME": the niceness for the thread of that name in the process of
# that exe, as the driver read its Windows priority; kept, one line per
# thread, for prioritise_capture to apply.
thread_nice() {
  local nice=${1%% *} rest=${1#* }
  local exe=${rest%% *} name=${rest#* }
  { grep -vF "$exe|$name|" "$out/thread-nice.txt" 2>/dev/null; echo "$exe|$name|$nice"; } >"$out/thread-nice.new"
  mv "$out/thread-nice.new" "$out/thread-nice.txt"
}

# The capture's busy machine. Wine 8 passes no Windows priority on to Linux:
# the CPU-bound processes the driver starts at above-normal priority would
# run at the program's niceness. So, for the capture, each of them is given
# nice -5 as it appears (what above-normal is to normal), and the driver (the
# thief and the witness) and what stands for the system (the wineserver,
# Wine's desktop process and the X server) nice -10, so that the thief's
# holds keep their length and only the program competes with the load; the
# program's named threads get the niceness of the Windows priority it gave
# them (thread_nice; under Wine a thread's description is its Linux name).
in_our_prefix() { grep -qaxF "WINEPREFIX=$WINEPREFIX" <(tr '\0' '\n' 2>/dev/null <"/proc/$1/environ"); }
# A thread's niceness: field 19 of its stat, counted after the name, which may hold spaces.
nice_of() { sed 's/.*) //' "$1/stat" 2>/dev/null | awk '{print $17}'; }
system_pids() {
  wineserver_pid
  linux_pid_of explorer.exe
  [ -n "$QS_XVFB_PID" ] && echo "$QS_XVFB_PID"
}
prioritise_capture() { # until killed
  local p want
  for p in $(system_pids); do renice -n -10 -p "$p" >/dev/null; done
  local exe name nice task
  while :; do
    for p in $(pgrep -f 'bench_driver\.exe'); do
      in_our_prefix "$p" || continue
      if grep -qaF spin "/proc/$p/cmdline"; then want=-5; else want=-10; fi
      [ "$(ps -o ni= -p "$p" | tr -d ' ')" = "$want" ] || renice -n "$want" -p "$p" >/dev/null
    done
    while IFS='|' read -r exe name nice; do
      for p in $(pgrep -f "${exe//./\\.}"); do
        in_our_prefix "$p" || continue
        for task in /proc/"$p"/task/*; do
          [ "$(cat "$task/comm" 2>/dev/null)" = "$name" ] || continue
          [ "$(nice_of "$task")" = "$nice" ] || renice -n "$nice" -p "${task##*/}" >/dev/null
        done
      done
    done < <(cat "$out/thread-nice.txt" 2>/dev/null)
    sleep 0.2
  done
}
: >"$out/thread-nice.txt"
prioritise_capture &
prioritiser=$!
{ echo "capture.load.nice -5"; echo "capture.driver.nice -10"; } >>"$results"
measure "$out/capture.csv" 3600 capture "$holds"
kill "$prioritiser" 2>/dev/null; wait "$prioritiser" 2>/dev/null
for p in $(system_pids); do renice -n 0 -p "$p" >/dev/null; done
measure "$out/latency.csv" 900 latency "$flips"
measure - 300 burst "$bursts"
# In turn, slice by slice, so that the machine's other work weighs alike on all.
for ((slice = 1; slice <= idle_slices; slice++)); do
  measure_idle bare bench_bare_window.exe
  measure_idle floor bench_floor_window.exe
  measure_idle poll_only QorinSPY_poll_only.exe
  measure_idle program QorinSPY.exe
done
for load in real spurious; do
  for ((slice = 1; slice <= load_slices; slice++)); do
    measure_load "$load" bare bench_bare_window.exe
    measure_load "$load" poll_only QorinSPY_poll_only.exe
    measure_load "$load" program QorinSPY.exe
  done
done
measure - 600 startup "$starts"
measure - 900 ends "$ends"
measure "$out/growth.csv" 1800 growth "$first_mark" "$second_mark"

# The capture picture: the share of holds that left their line, by hold
# length, for both programs beside the poll's design d/50.
gnuplot <<EOF 2>>"$log" || { echo "gnuplot failed"; failed=1; }
set terminal pngcairo size 800,450 font "DejaVu Sans,10"
set output "$out/capture.png"
set datafile separator ","
set title "Brief holds of the foreground that left their line, under Wine ($holds holds of each length)"
set xlabel "hold, ms"
set ylabel "holds captured, %"
set xrange [0:55]
set yrange [0:105]
set xtics (2, 5, 10, 20, 50)
set grid ytics
set key at 3, 92 left top box opaque
set style data linespoints
plot "$out/capture.csv" every ::1 using 1:2 title "QorinSPY (focus events and the 50 ms poll)" lw 2 pt 7 lc rgb "#2ca02c", \
     "" every ::1 using 1:5 title "QorinSPY under load, the holds that stayed brief" lw 2 pt 9 lc rgb "#1f77b4", \
     "" every ::1 using 1:3 title "poll-only build of the same tree" lw 2 pt 5 lc rgb "#ff7f0e", \
     "" every ::1 using 1:4 title "the poll's design: d/50" dashtype 2 lw 1 pt 0 lc rgb "#444444"
EOF
[ "$quick" -eq 0 ] && [ -f "$out/capture.png" ] && cp "$out/capture.png" docs/capture.png

# The latency picture: for each part, the share of flips done by a given
# time (cumulative), the program beside the poll-only build, with the
# design's even spread over one 50 ms turn and the targets marked.
awk -F, -v dir="$out" 'NR > 1 { print > (dir "/latency_" $9 ".csv") }' "$out/latency.csv"
rows=$(wc -l <"$out/latency_hooked.csv")
poll_rows=$(wc -l <"$out/latency_poll_only.csv")
xmax=$(awk -F, 'NR > 1 && $8 > m { m = $8 } END { m = 10 * int(m / 10 + 2); print (m < 110 ? 110 : m) }' "$out/latency.csv")
gnuplot <<EOF 2>>"$log" || { echo "gnuplot failed"; failed=1; }
set terminal pngcairo size 800,800 font "DejaVu Sans,10"
set output "$out/latency.png"
set datafile separator ","
set multiplot layout 3,1 title "Foreground change → handle label under Wine: share of $rows flips done by each time"
set xrange [0:$xmax]
set yrange [0:1.02]
set ytics 0.25
set grid
set ylabel "flips done"
set key right bottom box opaque
hooked = "$out/latency_hooked.csv"
poll = "$out/latency_poll_only.csv"
set title "detection: flip → the line's time stamp"
plot hooked using 6:(1.0 / $rows) smooth cumulative with steps lw 2 lc rgb "#2ca02c" title "QorinSPY", \
     poll using 6:(1.0 / $poll_rows) smooth cumulative with steps lw 2 lc rgb "#ff7f0e" title "poll-only build", \
     (x < 50 ? x / 50 : 1) with lines dashtype 2 lc rgb "#444444" title "the poll's design: even over one 50 ms turn"
set title "display: time stamp → handle label"
plot hooked using 7:(1.0 / $rows) smooth cumulative with steps lw 2 lc rgb "#2ca02c" title "QorinSPY", \
     poll using 7:(1.0 / $poll_rows) smooth cumulative with steps lw 2 lc rgb "#ff7f0e" title "poll-only build"
set xlabel "milliseconds"
set title "end to end: flip → handle label (crosses: the targets, p50 ≤ 5 ms and p99 ≤ 25 ms)"
set label 1 "" at 5, 0.5 point pt 2 ps 2 lw 2 lc rgb "#d62728" front
set label 2 "" at 25, 0.99 point pt 2 ps 2 lw 2 lc rgb "#d62728" front
plot hooked using 8:(1.0 / $rows) smooth cumulative with steps lw 2 lc rgb "#2ca02c" title "QorinSPY", \
     poll using 8:(1.0 / $poll_rows) smooth cumulative with steps lw 2 lc rgb "#ff7f0e" title "poll-only build"
unset multiplot
EOF
[ "$quick" -eq 0 ] && [ -f "$out/latency.png" ] && cp "$out/latency.png" docs/latency.png

echo
print_table | tee "$out/table.md"
echo
echo "benchmark took $(( ($(date +%s) - started) / 60 )) min $(( ($(date +%s) - started) % 60 )) s; files in $out"
exit "$failed"
