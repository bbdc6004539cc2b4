#!/usr/bin/env bash
# Takes a screenshot of a program's windows on a virtual X display.
#
#   scripts/screenshot.sh PROGRAM OUT.png [ARGS...]
#
# Runs PROGRAM with ARGS under xvfb-run (a 1400x900 screen), waits
# SCREENSHOT_DELAY seconds (default 3) for it to draw, grabs the whole screen
# with ImageMagick's import, trims the empty screen around the windows, and
# stops the program. Needs xvfb-run and ImageMagick.
set -euo pipefail

if [ "${1:-}" = "--inside-display" ]; then
    # Second stage, on the virtual display.
    shift
    out=$1
    shift
    "$@" &
    pid=$!
    sleep "${SCREENSHOT_DELAY:-3}"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot.sh: the program ended before the screenshot" >&2
        wait "$pid" || true
        exit 1
    fi
    import -window root "$out.full.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The screen around the windows is black; keep only the windows.
    convert "$out.full.png" -trim +repage "$out"
    rm -f "$out.full.png"
    exit 0
fi

if [ $# -lt 2 ]; then
    echo "usage: $0 PROGRAM OUT.png [ARGS...]" >&2
    exit 2
fi
program=$1
out=$2
shift 2
command -v xvfb-run >/dev/null || { echo "screenshot.sh: xvfb-run is missing" >&2; exit 1; }
command -v import >/dev/null || { echo "screenshot.sh: ImageMagick (import) is missing" >&2; exit 1; }
case $out in /*) ;; *) out=$PWD/$out ;; esac
case $program in */*) program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") ;; esac

# The program must open a real window here, whatever the caller's environment.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY TAVRIK_HEADLESS=0 \
    xvfb-run -a -s "-screen 0 1400x900x24" "$0" --inside-display "$out" "$program" "$@"
echo "$out"
