#!/usr/bin/env bash
# Builds the program, starts the sensor simulator on a pseudo-terminal, points
# COM1 at it and runs Tavrik-Scope. The simulator stops when the program ends.
# While it runs, type simulator commands here, e.g. "object 21960" to put a
# 21.96 mm object into the beam (see build/bin/tavrik-sim --help).
# Usage: scripts/run.sh [--xvfb] [simulator options...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

use_xvfb=0
if [ "${1:-}" = "--xvfb" ]; then use_xvfb=1; shift; fi

"$root/scripts/deps.sh"

if [ $use_xvfb = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
  if [ -t 0 ]; then
    read -r -p "Run it in a virtual display (Xvfb) instead? Nothing will be visible. [y/N] " answer
    case "$answer" in [yY]*) use_xvfb=1 ;; *) exit 1 ;; esac
  else
    echo "Run it in a virtual display with: scripts/run.sh --xvfb"
    exit 1
  fi
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$root/build" "${launcher[@]}" >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target tavrik-scope tavrik-sim

workdir=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT INT TERM

# The simulator reads its commands from this terminal; its answers go to a file.
"$root/build/bin/tavrik-sim" "$@" <&0 >"$workdir/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^PTY ' "$workdir/sim.out" 2>/dev/null && break
  sleep 0.05
done
pty=$(sed -n 's/^PTY //p' "$workdir/sim.out" | head -n 1)
[ -n "$pty" ] || { echo "The sensor simulator did not start."; exit 1; }
echo "Sensor simulator on $pty (COM1)."

export TAVRIK_COM1="$pty"
if [ $use_xvfb = 1 ]; then
  xvfb-run -a -s "-screen 0 1400x1000x24" "$root/build/bin/tavrik-scope"
else
  "$root/build/bin/tavrik-scope"
fi
