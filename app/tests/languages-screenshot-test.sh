#!/usr/bin/env bash
# Nolly's welcome in Thai and in Arabic: Thai drawn from its shaped glyphs, Arabic right to
# left with its first words on the first line and its letters standing at least 14 pixels tall
# at 1280x720. Exit 77 (skipped) where there is no virtual display to run it on.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
welcome() {
  player_state "$work/$1" "clock frames 1; ui press LanguageConfirmButton; clock frames 30; settings open; settings set language $1; settings close; clock frames 10"
  xvfb-run -a -s '-screen 0 1280x720x24' \
    "$game" --windowed 1280x720 --frames 5 --fast-forward 8 --screenshot "$work/$1.png" --data-dir "$work/$1"
}
# Thai: the bubble's title in purple and its sentences in dark ink over the white bubble.
welcome Thai
"$check" "$work/Thai.png" 1280 720 \
  --count 0.06 0.545 0.20 0.60 94 53 177 60 60 \
  --contrast 0.02 0.665 0.27 0.745 20
# Arabic: the title at the bubble's right, the first line of the sentences (one line of dark
# ink from its marks to its descenders) at least 14 rows tall, and nothing at the far left of
# the title's line, where left-to-right text would start.
welcome Arabic
"$check" "$work/Arabic.png" 1280 720 \
  --count 0.19 0.545 0.27 0.60 94 53 177 60 60 \
  --mean 0.06 0.545 0.12 0.60 246 247 248 12 \
  --span 0.02 0.675 0.27 0.709 30 42 51 90 14
