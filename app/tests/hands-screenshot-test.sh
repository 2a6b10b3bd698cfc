#!/usr/bin/env bash
# The player's hands and the HUD under a virtual display, played with keys, mouse moves and
# clicks put into SDL's queue (--input), each checking what it must show and what the game
# saved: a stocked shelf with its price tag over a box carried in the hands; the first click
# on End Day pressing it; the price panel the last stocked apple opens, used with the mouse.
# Exit 77 (skipped) where there is no virtual display to run it on.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
# A player who has chosen a language already and is past the first day's steps: the first
# launch's language panel and Nolly stay away.
prepare() {
  player_state "$1" "clock frames 1; ui press LanguageConfirmButton; tutorial skip; clock frames 30"
}
# The hands, played with the mouse and keys: two boxes of apples delivered headless (the
# price set), then in the window a click catches the cursor, the mouse looks down at a box,
# E lifts it, the mouse turns down the store, W walks past the fruit rack, the mouse turns
# back to its front and E held for half a second stocks its shelf: apples on the shelf with
# the price tag at its front, the box of apples still in the hands, and the store saved on
# closing with those apples on the shelf.
hands_walk="1 click 0.5 0.5; 3 look -858 407; 8 tap E; 45 look 858 -407; 47 key W down; 172 key W up; 180 look 1833 250;
            185 look -70 -90"
mkdir -p "$work/hands"
prepare "$work/hands"
"$sim" --data-dir "$work/hands" --exec "clock advance 10; cheat cash 500; price set Apple 0.95; cart add Apple 2; cart buy; \
  order skip energy; clock advance 14" > /dev/null
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 10 --frames 250 --screenshot "$work/hands.png" --data-dir "$work/hands" \
  --input "$hands_walk; 200 key E down; 232 key E up"
# Red apples along the shelf, its yellow tag with the price printed on it, the cardboard box
# low in the middle.
"$check" "$work/hands.png" 1280 720 \
  --count 0.38 0.40 0.60 0.54 200 30 30 70 500 \
  --count 0.47 0.49 0.54 0.54 230 205 70 45 60 \
  --contrast 0.49 0.50 0.52 0.52 10 \
  --count 0.38 0.84 0.62 0.91 165 105 38 45 12000
"$sim" --data-dir "$work/hands" --exec "clock advance 10; state racks" > "$work/hands-racks.json"
grep -Eq '"product":"Apple","count":[3-8],' "$work/hands-racks.json" \
  || { echo "hands: the shelf was not stocked from the hands: $(cat "$work/hands-racks.json")"; exit 1; }
# The first click on End Day with the cursor free presses it (it does not catch the cursor),
# even as a press and release that come between two frames: the day's summary comes up.
mkdir -p "$work/end-day-click"
prepare "$work/end-day-click"
"$sim" --data-dir "$work/end-day-click" --exec "clock advance 8; gate open; clock advance 421" > /dev/null
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 8 --frames 200 --screenshot "$work/end-day-click.png" --data-dir "$work/end-day-click" \
  --input "3 click 0.895 0.922"
"$check" "$work/end-day-click.png" 1280 720 \
  --mean 0.30 0.30 0.32 0.70 29 40 49 25 \
  --mean 0.40 0.76 0.44 0.82 46 158 91 30
# The price panel from the hands: the last apple of a box stocked by holding E on a shelf
# whose product has no price yet opens it with the cursor free; "+" held with the mouse
# raises the price and a click on Confirm sets it, which the shelf's tag then shows.
mkdir -p "$work/hands-price"
prepare "$work/hands-price"
"$sim" --data-dir "$work/hands-price" --exec "clock advance 10; cheat cash 500; cart add Apple 2; cart buy; order skip energy; \
  clock advance 14" > /dev/null
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 10 --frames 370 --screenshot "$work/hands-price.png" --data-dir "$work/hands-price" \
  --input "$hands_walk; 200 key E down; 290 key E up; 305 mouse left down 0.675 0.551; 345 mouse left up 0.675 0.551;
           350 click 0.5 0.754"
"$check" "$work/hands-price.png" 1280 720
"$sim" --data-dir "$work/hands-price" --exec "clock advance 10; state racks" > "$work/hands-price-racks.json"
grep -Eq '"product":"Apple","count":12,"tag":"\$(0\.(5[1-9]|[6-9][0-9]?)|[1-9])' "$work/hands-price-racks.json" \
  || { echo "hands-price: the price was not raised and confirmed: $(cat "$work/hands-price-racks.json")"; exit 1; }
