#!/usr/bin/env bash
# Starts the game under a virtual display for 120 frames, saves a screenshot and checks it
# shows something. Exit 77 (skipped) where there is no virtual display to run it on.
set -euo pipefail
game=$1 check=$2 work=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing: skipped"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/data"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --frames 120 --screenshot "$work/out.png" --data-dir "$work/data"
"$check" "$work/out.png" 1280 720
