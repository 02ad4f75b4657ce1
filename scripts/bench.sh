#!/usr/bin/env bash
# Measures QorinSPY.exe under Wine on a private headless display and prints
# one table: each figure beside a reference measured in the same run (the two
# reference windows this benchmark builds, or the design's bound) and the
# ratio. Not part of the tests; shares their set-up and Wine prefix, so do not
# run it while scripts/test.sh runs.
#
#   bash scripts/bench.sh            the full benchmark (about 13 minutes)
#   bash scripts/bench.sh --quick    every figure with fewer samples (about 3 minutes)
#   bash scripts/bench.sh --soak M   the soak instead: M minutes of changes
#
# Everything lands in build/bench/: table.md, results.txt (every figure by
# key), latency.csv, growth.csv, soak.csv, latency.png. A full run also
# copies the picture to docs/latency.png, which the README shows.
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
  flips=40 idle_slices=1 idle_s=10 first_mark=200 second_mark=1000 starts=5 ends=5 bursts=2
else
  flips=200 idle_slices=3 idle_s=10 first_mark=1000 second_mark=10000 starts=10 ends=20 bursts=5
fi

# --- build, display, Wine ---
qs_ensure_prefix || exit 1
if ! { cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$win.configure.log" 2>&1 &&
       cmake --build "$win" -j "$(nproc 2>/dev/null || echo 2)" --target bench >"$win.bench-build.log" 2>&1; }; then
  echo "build failed:"; tail -n 40 "$win.configure.log" "$win.bench-build.log"
  exit 1
fi
# Wine left running in this prefix (an interrupted run) is tied to another
# display: stop it, so that every process of this run draws on ours.
qs_stop
qs_start_xvfb || exit 1
qs_start_wine
# Keeps Wine's desktop process up, quietly, for every start to find it.
"$QS_WINE" "$bin/bench_driver.exe" hold </dev/null >/dev/null 2>&1 &

started=$(date +%s)
failed=0

# The driver's texts are GBK, like the program's; line by line, as they come
# (iconv alone would hold everything back until the end).
to_utf8() {
  local line
  while IFS= read -r line; do printf '%s\n' "$line" | iconv -f GBK -t UTF-8 -c; done
}

# Runs one driver measurement; its result lines go to results.txt, its CSV
# lines to the named file, its progress to the terminal and the log.
measure() { # csv-file|-, timeout-seconds, driver arguments...
  local csv=$1 limit=$2
  shift 2
  echo "== $*"
  timeout "$limit" "$QS_WINE" "$bin/bench_driver.exe" "$@" </dev/null \
      2> >(to_utf8 | tee -a "$log" >&2) | to_utf8 |
    while IFS= read -r line; do
      line=${line%$'\r'}
      case $line in
        "R "*) echo "${line#R }" >>"$results" ;;
        "CSV "*) [ "$csv" != - ] && echo "${line#CSV }" >>"$csv" ;;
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

# Idle cost of one subject over one slice of idle_s seconds: the driver
# starts it and marks the window; the host's counters are read at the marks.
# Each slice adds its figures under the same keys (summed by total).
measure_idle() { # program|floor|bare exe-name
  local subject=$1 exe=$2 pid= server= t0= t1= a0= a1= s0= s1=
  echo "== idle $subject ${idle_s} s"
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      "MARK started") pid=$(linux_pid_of "$exe"); server=$(wineserver_pid) ;;
      "MARK begin") t0=$(date +%s%N); a0=$(cpu_of "$pid"); s0=$(cpu_of "$server") ;;
      "MARK end")
        t1=$(date +%s%N); a1=$(cpu_of "$pid"); s1=$(cpu_of "$server") ;;
      "R "*) echo "${line#R }" >>"$results" ;;
    esac
  done < <(timeout $((idle_s + 60)) "$QS_WINE" "$bin/bench_driver.exe" idle "$subject" "$idle_s" \
             </dev/null 2> >(to_utf8 | tee -a "$log" >&2))
  if [ -z "$t1" ] || [ -z "$pid" ]; then
    echo "   failed: no marks or no process"; failed=1; return
  fi
  read -r at0 an0 <<<"$a0"; read -r at1 an1 <<<"$a1"
  read -r st0 sn0 <<<"$s0"; read -r st1 sn1 <<<"$s1"
  {
    echo "idle.$subject.host_wall_ms $(( (t1 - t0) / 1000000 ))"
    echo "idle.$subject.host_process_ticks $((at1 - at0))"
    echo "idle.$subject.host_server_ticks $((st1 - st0))"
    echo "idle.$subject.host_process_ms $(awk -v n=$((an1 - an0)) 'BEGIN{printf "%.3f", n / 1e6}')"
    echo "idle.$subject.host_server_ms $(awk -v n=$((sn1 - sn0)) 'BEGIN{printf "%.3f", n / 1e6}')"
  } >>"$results"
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

print_table() {
  local tck
  tck=$(getconf CLK_TCK)
  local s m
  for s in program floor bare; do
    for m in thread_cpu_ms wall_ms host_wall_ms host_process_ticks host_server_ticks host_process_ms host_server_ms; do
      echo "idle.$s.sum.$m $(total "idle.$s.$m")" >>"$results"
    done
    sum_into "idle.$s.sum.host_total_ms" "idle.$s.sum.host_process_ms" "idle.$s.sum.host_server_ms"
    awk -v p="$(value "idle.$s.sum.host_process_ticks")" -v q="$(value "idle.$s.sum.host_server_ticks")" \
      -v t="$tck" -v k="idle.$s.sum.host_ticks_ms" 'BEGIN { printf "%s %.3f\n", k, (p + q) * 1000 / t }' >>"$results"
  done
  local size bare_size
  size=$(stat -c %s "$bin/QorinSPY.exe")
  bare_size=$(stat -c %s "$bin/bench_bare_window.exe")
  echo "size.program_bytes $size" >>"$results"

  cat <<EOF
| # | Figure | QorinSPY | Reference, same run | Ratio / target |
|---|---|---|---|---|
| 1 | End to end, flip → handle label: p50 / p90 / p99 / max (${flips} flips) | $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency.end_to_end_ms.p50 latency.end_to_end_ms.p90 latency.end_to_end_ms.p99 latency.end_to_end_ms.max) | design: mean ≈ 50, max ≈ 100 ms | target p50 ≤ 55, p99 ≤ 105 ms |
| 1 | Detection, flip → line's time stamp: p50 / p90 / p99 / max | $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency.detection_ms.p50 latency.detection_ms.p90 latency.detection_ms.p99 latency.detection_ms.max) | design: within one 50 ms turn, mean 25 | mean $(fmt '%.1f ms' latency.detection_ms.mean) |
| 1 | Display, time stamp → handle label: p50 / p90 / p99 / max | $(fmt '%.1f / %.1f / %.1f / %.1f ms' latency.display_ms.p50 latency.display_ms.p90 latency.display_ms.p99 latency.display_ms.max) | design: within one more turn, mean 25 | mean $(fmt '%.1f ms' latency.display_ms.mean) |
| 2 | Idle CPU, own threads (Windows thread times, 10 ms ticks), $((idle_slices * idle_s)) s each in ${idle_slices} × ${idle_s} s taken in turn | $(percent idle.program.sum.thread_cpu_ms idle.program.sum.wall_ms) | floor $(percent idle.floor.sum.thread_cpu_ms idle.floor.sum.wall_ms), bare $(percent idle.bare.sum.thread_cpu_ms idle.bare.sum.wall_ms) | $(ratio idle.program.sum.thread_cpu_ms idle.floor.sum.thread_cpu_ms) floor, $(ratio idle.program.sum.thread_cpu_ms idle.bare.sum.thread_cpu_ms) bare |
| 2 | Idle CPU, host: process + wineserver, utime+stime (${tck} ticks/s) | $(percent idle.program.sum.host_ticks_ms idle.program.sum.host_wall_ms) | floor $(percent idle.floor.sum.host_ticks_ms idle.floor.sum.host_wall_ms), bare $(percent idle.bare.sum.host_ticks_ms idle.bare.sum.host_wall_ms) | $(ratio idle.program.sum.host_ticks_ms idle.floor.sum.host_ticks_ms) floor, $(ratio idle.program.sum.host_ticks_ms idle.bare.sum.host_ticks_ms) bare |
| 2 | Idle CPU, host: process + wineserver, scheduler run time (ns) | $(percent idle.program.sum.host_total_ms idle.program.sum.host_wall_ms) | floor $(percent idle.floor.sum.host_total_ms idle.floor.sum.host_wall_ms), bare $(percent idle.bare.sum.host_total_ms idle.bare.sum.host_wall_ms) | $(ratio idle.program.sum.host_total_ms idle.floor.sum.host_total_ms) floor (target ≤ 1.10), $(ratio idle.program.sum.host_total_ms idle.bare.sum.host_total_ms) bare |
| 2 | … of which the process alone / the wineserver | $(fmt '%.1f / %.1f ms' idle.program.sum.host_process_ms idle.program.sum.host_server_ms) | floor $(fmt '%.1f / %.1f ms' idle.floor.sum.host_process_ms idle.floor.sum.host_server_ms), bare $(fmt '%.1f / %.1f ms' idle.bare.sum.host_process_ms idle.bare.sum.host_server_ms) | |
| 3 | Working set, KiB: start / ${first_mark} / ${second_mark} changes | $(growth working_set_kib) KiB | target: no growth |
| 3 | Private bytes (commit charge), KiB | $(growth private_bytes_kib) | target: no growth |
| 3 | Resident private memory (Wine's PagefileUsage = Linux RssAnon), KiB | $(growth resident_private_kib) KiB | target: no growth |
| 3 | Kernel handles (system handle list; GetProcessHandleCount answers 0 under Wine 8) | $(growth handles) | target: no growth |
| 3 | GDI objects | $(growth gdi_objects) | target: no growth |
| 3 | USER objects | $(growth user_objects) | target: no growth |
| 4 | Start-up, process creation → window visible: median / max of ${starts} | $(fmt '%.0f / %.0f ms' startup.program_ms.p50 startup.program_ms.max) | bare window $(fmt '%.0f / %.0f ms' startup.bare_ms.p50 startup.bare_ms.max) | $(ratio startup.program_ms.p50 startup.bare_ms.p50) (target ≤ 1.5) |
| 5 | End after the close, while the foreground flips: median / max of ${ends} | $(fmt '%.0f / %.0f ms' ends.after_close_ms.p50 ends.after_close_ms.max) | bound: workers' 50 ms turn | target ≤ 500 ms |
| 5 | End after the box's dismissal, while the foreground flips: median / max of ${ends} | $(fmt '%.0f / %.0f ms' ends.after_box_ms.p50 ends.after_box_ms.max) | bound: workers' 50 ms turn | target ≤ 500 ms |
| 6 | Burst of 100 changes in $(fmt '%.0f ms' burst.length_ms.p50): first change → last on labels and log, median / max of ${bursts} | $(fmt '%.0f / %.0f ms' burst.first_to_last_label_ms.p50 burst.first_to_last_label_ms.max) | design: $(fmt '%.0f' burst.length_ms.p50) ms + ≤ 100 ms (one record per turn: ≈ 5 s only if all 100 were records) | last change → label $(fmt '%.0f / %.0f ms' burst.last_to_label_ms.p50 burst.last_to_label_ms.max) |
| 6 | … changes that became lines (of the 20 copied) / tracker's turn between them | $(fmt '%.0f lines / %.1f ms' burst.records.p50 burst.tracker_period_ms.p50) | design: one per 50 ms turn | |
| 7 | Size of QorinSPY.exe | $((size / 1024)) KiB ($size bytes) | bare window $((bare_size / 1024)) KiB | target ≤ 300 KiB |
| – | Parts: tracker's probes on a change (4 probes) / GetModuleFileNameExA alone, p50 | $(fmt '%.0f / %.0f µs' probe.change_turn_us.p50 probe.module_path_us.p50) | GetForegroundWindow $(fmt '%.0f µs' probe.foreground_us.p50) | |
| – | Parts: a 50 ms wait, new timer per wait / re-armed timer: p50 / max period | $(fmt '%.2f / %.1f ms' wait.new_timer_ms.p50 wait.new_timer_ms.max) | $(fmt '%.2f / %.1f ms' wait.rearmed_timer_ms.p50 wait.rearmed_timer_ms.max) | |
| – | Parts: caption posted by a worker → label text set on the UI thread, p50 / max | $(fmt '%.2f / %.1f ms' caption.post_to_label_ms.p50 caption.post_to_label_ms.max) | driver's label poll every $(fmt '%.2f ms' clock.poll_period_ms.p50) | |
EOF
}

# --- the soak ---
if [ -n "$soak_minutes" ]; then
  : >"$out/soak.csv"
  measure "$out/soak.csv" "$(awk -v m="$soak_minutes" 'BEGIN{printf "%d", m * 60 + 300}')" soak "$soak_minutes"
  {
    echo "| Minute | Changes | Working set, KiB | Resident private, KiB | Handles |"
    echo "|---|---|---|---|---|"
    tail -n +2 "$out/soak.csv" | awk -F, '{ printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }'
    echo
    echo "Soak of $(fmt '%.0f' soak.minutes) min, $(fmt '%.0f' soak.changes) changes 100 ms apart, button never pressed;"
    echo "at the end: private bytes $(value soak.end.private_bytes_kib), GDI $(value soak.end.gdi_objects),"
    echo "USER $(value soak.end.user_objects); copied text: $(value soak.copied_text); exit code $(value soak.exit_code)."
  } | tee "$out/soak.md"
  exit "$failed"
fi

# --- the benchmark ---
: >"$out/latency.csv"; : >"$out/growth.csv"
measure - 120 parts
measure "$out/latency.csv" 900 latency "$flips"
measure - 300 burst "$bursts"
# In turn, slice by slice, so that the machine's other work weighs alike on all three.
for ((slice = 1; slice <= idle_slices; slice++)); do
  measure_idle bare bench_bare_window.exe
  measure_idle floor bench_floor_window.exe
  measure_idle program QorinSPY.exe
done
measure - 600 startup "$starts"
measure - 900 ends "$ends"
measure "$out/growth.csv" 1800 growth "$first_mark" "$second_mark"

# The picture: how the latencies spread, each part beside the design's
# uniform spread over one 50 ms turn (the dashed level).
rows=$(($(wc -l <"$out/latency.csv") - 1))
xmax=$(awk -F, 'NR > 1 && $8 > m { m = $8 } END { m = 10 * int(m / 10 + 2); print (m < 150 ? 150 : m) }' "$out/latency.csv")
gnuplot <<EOF 2>>"$log" || { echo "gnuplot failed"; failed=1; }
set terminal pngcairo size 800,700 font "DejaVu Sans,10"
set output "$out/latency.png"
set datafile separator ","
set multiplot layout 3,1 title "QorinSPY under Wine: foreground change → handle label, $rows flips, 5 ms bins"
set xrange [0:$xmax]
set yrange [0:*]
set ylabel "flips"
set style fill solid 0.5 noborder
set boxwidth 4.6 absolute
unset key
bin(x) = 5 * floor(x / 5) + 2.5
set title "detection: flip → the line's time stamp (dashed: the design, even over one 50 ms turn)"
set arrow 1 from 0, $rows / 10.0 to 50, $rows / 10.0 nohead dashtype 2 lc rgb "#444444"
plot "$out/latency.csv" every ::1 using (bin(\$6)):(1) smooth frequency with boxes lc rgb "#1f77b4" notitle
set title "display: time stamp → handle label (dashed: the design, even over one more turn)"
plot "$out/latency.csv" every ::1 using (bin(\$7)):(1) smooth frequency with boxes lc rgb "#ff7f0e" notitle
unset arrow 1
set xlabel "milliseconds"
set title "end to end: flip → handle label"
set arrow 2 from 55, graph 0 to 55, graph 1 nohead dashtype 2 lc rgb "#444444"
set arrow 3 from 105, graph 0 to 105, graph 1 nohead dashtype 2 lc rgb "#444444"
set label 2 "p50 target" at 56, graph 0.92 front
set label 3 "p99 target" at 106, graph 0.92 front
plot "$out/latency.csv" every ::1 using (bin(\$8)):(1) smooth frequency with boxes lc rgb "#2ca02c" notitle
unset multiplot
EOF
[ "$quick" -eq 0 ] && [ -f "$out/latency.png" ] && cp "$out/latency.png" docs/latency.png

echo
print_table | tee "$out/table.md"
echo
echo "benchmark took $(( ($(date +%s) - started) / 60 )) min $(( ($(date +%s) - started) % 60 )) s; files in $out"
exit "$failed"
