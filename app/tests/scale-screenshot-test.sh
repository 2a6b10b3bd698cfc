#!/usr/bin/env bash
# The HUD at other window sizes and UI scales: Nolly's welcome at 1920x1080 where it is at
# 1280x720; at UI scale 1.25 larger, its bubble reaching where the button was and the button
# still inside the window; in a small window the bubble, its button and the corner panels
# inside it. Exit 77 (skipped) where there is no virtual display to run it on.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
player_state "$work/start" "clock frames 1; ui press LanguageConfirmButton; clock frames 30"
# NAME SIZE [UI_SCALE]
shot() {
  cp -r "$work/start" "$work/$1"
  if [ $# -ge 3 ]; then printf '{"uiScale": %s}\n' "$3" > "$work/$1/desktop.json"; fi
  xvfb-run -a -s '-screen 0 1920x1080x24' \
    "$game" --windowed "$2" --frames 5 --fast-forward 8 --screenshot "$work/$1.png" --data-dir "$work/$1"
}
shot hd 1920x1080
"$check" "$work/hd.png" 1920 1080 \
  --mean 0.16 0.82 0.25 0.85 60 162 100 30 \
  --count 0.015 0.02 0.05 0.06 91 200 106 40 300
shot larger 1280x720 1.25
"$check" "$work/larger.png" 1280 720 \
  --count 0.15 0.88 0.35 0.97 46 158 91 40 2000 \
  --mean 0.16 0.82 0.25 0.85 245 245 245 30 \
  --mean 0.95 0.045 0.98 0.09 85 85 80 35
shot small 800x450
"$check" "$work/small.png" 800 450 \
  --count 0.13 0.80 0.27 0.87 46 158 91 40 500 \
  --mean 0.95 0.04 0.98 0.07 85 85 80 35
