#!/usr/bin/env bash
# Nolly in the window: a fresh player's welcome in the assistant's bubble over the store, and
# the screen arrow at the edge pointing back at the free box once the player has turned away
# from it. Exit 77 (skipped) where there is no virtual display to run it on.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
prepare() { player_state "$work/$1" "$2"; }
shot() {
  local name=$1; shift
  xvfb-run -a -s '-screen 0 1280x720x24' \
    "$game" --windowed 1280x720 --frames 5 --screenshot "$work/$name.png" --data-dir "$work/$name" "$@"
}
# The language just chosen: Nolly says hello, her bubble white with her picture (a face under
# a purple cap, purple shoulders) and the green button that goes on, and no arrow (the welcome
# points at nothing; the sentence's first letters share the arrow's corner, whose yellow is far
# from the white and ink there).
prepare welcome "clock frames 1; ui press LanguageConfirmButton; clock frames 30"
shot welcome --fast-forward 8
"$check" "$work/welcome.png" 1280 720 \
  --mean 0.08 0.72 0.25 0.79 245 245 245 30 \
  --count 0.02 0.53 0.065 0.63 126 87 194 30 300 \
  --count 0.02 0.53 0.065 0.63 245 199 163 30 300 \
  --mean 0.16 0.82 0.25 0.85 60 162 100 30 \
  --mean 0.025 0.725 0.05 0.745 247 247 247 30
# Past the welcome, the look and the walk: the free box is the step's target. Turned away from
# it, the arrow stands at the screen's left edge over the bubble and points back, down and left.
turned_away="clock frames 1; ui press LanguageConfirmButton; clock advance 8; tutorial continue; clock advance 1; hands look 60 0 1.5; clock advance 1; hands walk Laptop; clock advance 1"
prepare arrow "$turned_away"
shot arrow --fast-forward 8 --turn 180
"$check" "$work/arrow.png" 1280 720 \
  --mean 0.025 0.725 0.05 0.745 252 214 93 30 \
  --mean 0.30 0.30 0.45 0.40 140 133 122 40
# The same at UI scale 1.25, the canvas drawn larger: the arrow still stands at the left edge
# (placed in screen pixels it would stand off the window).
prepare arrow-scaled "$turned_away"
printf '{"uiScale": 1.25}\n' > "$work/arrow-scaled/desktop.json"
shot arrow-scaled --fast-forward 8 --turn 180
"$check" "$work/arrow-scaled.png" 1280 720 \
  --mean 0.03 0.72 0.05 0.74 252 214 93 30
