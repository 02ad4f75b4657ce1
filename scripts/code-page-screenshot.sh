#!/usr/bin/env bash
# Redraws docs/code-page-1252.png: QorinSPY.exe under Wine on a system whose
# ANSI code page is 1252 (English), watching a window whose title no ANSI
# code page holds whole (Chinese, Greek, Japanese kana, an emoji).
# Uses the Windows build of scripts/test.sh (build/win) and its prefix. Run
# it alone: it shares the prefix.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
exe=$QS_BUILD/win/bin/QorinSPY.exe
[ -f "$exe" ] || { echo "code-page-screenshot: build it first (bash scripts/test.sh)" >&2; exit 1; }
qs_ensure_prefix || exit 1
sample= program=
trap 'kill $sample $program 2>/dev/null; qs_stop' EXIT
if [ -z "${DISPLAY:-}" ]; then qs_start_xvfb || exit 1; fi
qs_start_wine
export QS_WINE_LOCALE=en_US.UTF-8

"$QS_WINE" "$QS_BUILD/win/bin/sample_window.exe" </dev/null >/dev/null 2>&1 &
sample=$!
qs_wine "$QS_BUILD/win/bin/wait_for_window.exe" QorinSPY.SampleWindow 30 || { echo "no sample window" >&2; exit 1; }
"$QS_WINE" "$exe" </dev/null >/dev/null 2>&1 &
program=$!
qs_wine "$QS_BUILD/win/bin/wait_for_window.exe" QorinSPY 30 || { echo "no QorinSPY window" >&2; exit 1; }
sleep 1  # the labels follow within a turn; this is a picture, not a test
import -window root -crop 720x470+20+40 +repage docs/code-page-1252.png && echo docs/code-page-1252.png
