#!/usr/bin/env bash
# Redraws docs/dpi-96.png ... docs/dpi-192.png: QorinSPY.exe under Wine at
# 100, 125, 150 and 200 % display scaling (HKCU\Control Panel\Desktop
# LogPixels, read by each Wine process when it starts), each cropped to the
# window. Uses the Windows build of scripts/test.sh (build/win) and its prefix;
# puts the user's DPI back as it was. Run it alone: it shares the prefix.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
exe=$QS_BUILD/win/bin/QorinSPY.exe
[ -f "$exe" ] || { echo "dpi-screenshots: build it first (bash scripts/test.sh)" >&2; exit 1; }
qs_ensure_prefix || exit 1
trap qs_stop EXIT
if [ -z "${DISPLAY:-}" ]; then qs_start_xvfb || exit 1; fi
qs_start_wine

key='HKCU\Control Panel\Desktop'
saved=$("$QS_WINE" reg query "$key" /v LogPixels 2>/dev/null </dev/null | sed -n 's/.*REG_DWORD *0x\([0-9a-f]*\).*/\1/p')
status=0
for dpi in 96 120 144 192; do
  qs_wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f
  "$QS_WINE" "$exe" </dev/null >/dev/null 2>&1 &
  program=$!
  if qs_wine "$QS_BUILD/win/bin/wait_for_window.exe" QorinSPY 30; then
    # The window is centred on the 1024 x 768 desktop at its scaled size.
    w=$(((380 * dpi + 48) / 96)) h=$(((213 * dpi + 48) / 96))
    import -window root -crop "${w}x${h}+$(((1024 - w) / 2))+$(((768 - h) / 2))" +repage "docs/dpi-$dpi.png"
    echo "docs/dpi-$dpi.png"
  else
    echo "dpi-screenshots: no window at $dpi DPI" >&2
    status=1
  fi
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
done
if [ -n "$saved" ]; then
  qs_wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((16#$saved))" /f
else
  qs_wine reg delete "$key" /v LogPixels /f
fi
exit $status
