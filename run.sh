#!/usr/bin/env bash
# Installs what is missing, builds, and starts Morvane against the simulated
# scales of Config/Morvane_ip.ini (or, with --pelmora, the stand-alone Pelmora).
# Without a display it runs under a virtual X server, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")"
program=Morvane
if [ "${1:-}" = "--pelmora" ]; then
  program=Pelmora
fi
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_PARTS= >/dev/null
cmake --build build
prog=$(pwd)/build/program

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ "$program" = Morvane ] && [ -x "$prog/scalesim" ]; then
  "$prog/scalesim" "$prog/Config/Morvane_ip.ini" &
  pids+=($!)
fi

if [ -n "${DISPLAY:-}" ]; then
  "$prog/$program"
  exit 0
fi

shot=$(pwd)/build/artifacts/run-screenshot.png
[ "$program" = Morvane ] || shot=$(pwd)/build/artifacts/run-screenshot-$program.png
mkdir -p "$(dirname "$shot")"
export HOME=${HOME:-/tmp}
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  "$1/$3" &
  app=$!
  sleep 5
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$2"
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
' _ "$prog" "$shot" "$program"
echo "No display: $program ran under a virtual X server; screenshot saved to $shot"
