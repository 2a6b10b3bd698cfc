#!/usr/bin/env bash
# Plays past the splash without drawing, then draws a few frames of the store from inside
# and from the street and checks what they must show: a ceiling (not the sky) and a tiled
# floor inside; the brick front, the pavement and the sky outside; in the stocked
# showcase store, a fridge full of orange and yellow cartons where an empty one is grey,
# its shelves lit from above and its tags printed with their prices; the back of a rack
# reading as shelving; the till and the laptop's lit screen; the closed door's sign;
# a box's printed label; a played day's summary with its new-day button; the settings panel opened from the HUD;
# the laptop's shop panel with a cart; and the developer overlays. Exit 77 (skipped) where
# there is no virtual display to run it on.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
# A player who has chosen a language already and is past the first day's steps: the first
# launch's language panel and Nolly stay away.
prepare() {
  player_state "$1" "clock frames 1; ui press LanguageConfirmButton; tutorial skip; clock frames 30"
}
shot() {
  local name=$1; shift
  mkdir -p "$work/$name"
  prepare "$work/$name"
  xvfb-run -a -s '-screen 0 1280x720x24' \
    "$game" --windowed 1280x720 --fast-forward 10 --frames 10 --screenshot "$work/$name.png" --data-dir "$work/$name" "$@"
}
shot inside --camera -4,1.7,8,40,-5
shot street --camera 2,1.7,-8,0,-5
shot stocked --showcase --camera -8.65,1.0,12.3,0,0
shot counter --camera 5.75,1.6,10.1,270,35
shot laptop --camera 2,1.45,18.4,0,40
shot door --camera 2,1.6,9.5,180,-12
# Regions as fractions of the picture, then the mean colour expected and how far off it may be.
# The fruit rack seen from behind: a frame of rails and uprights, not one flat block.
"$check" "$work/inside.png" 1280 720 \
  --mean 0.05 0.10 0.30 0.25 160 154 144 45 \
  --mean 0.30 0.85 0.70 0.95 215 209 196 45 \
  --contrast 0.34 0.66 0.42 0.80 18
"$check" "$work/street.png" 1280 720 \
  --mean 0.05 0.40 0.30 0.50 142 95 85 40 \
  --mean 0.30 0.85 0.70 0.95 154 158 163 40 \
  --mean 0.30 0.02 0.40 0.10 147 185 219 40
# The shelves lit from above: a shelf's top seen from above is light, the next one's
# underside seen from below is in its own shadow (lit the wrong way up, they swap).
"$check" "$work/stocked.png" 1280 720 \
  --mean 0.30 0.30 0.70 0.70 184 162 91 40 \
  --mean 0.285 0.76 0.32 0.82 193 193 187 15 \
  --mean 0.285 0.24 0.32 0.28 173 174 169 15 \
  --contrast 0.485 0.528 0.515 0.55 20 \
  --contrast 0.485 0.197 0.515 0.222 20
# The till at the counter seen from the player's place, its display lit; the laptop on its
# desk with its screen lit.
"$check" "$work/counter.png" 1280 720 \
  --mean 0.56 0.10 0.64 0.15 150 237 219 40
"$check" "$work/laptop.png" 1280 720 \
  --mean 0.44 0.30 0.56 0.36 231 241 246 40
# The closed door from inside: the sign over it dark red, the wall over the shutter.
"$check" "$work/door.png" 1280 720 \
  --mean 0.44 0.36 0.47 0.395 149 29 24 40 \
  --mean 0.35 0.42 0.42 0.445 218 211 195 40
# Customers of an open, stocked store half a minute into the day, nobody serving: one choosing
# at the dry rack on the left, two at the counter on the right. The same view of the store
# stocked alike with its gate shut has nobody there, and the floor between is the same.
for name in customers closed; do
  mkdir -p "$work/$name"
  prepare "$work/$name"
  stock="clock advance 8"
  i=1
  for pair in "Apple rack#1/shelf0" "Orange rack#1/shelf1" "Cereal_Fruit_Loops rack#2/shelf0" "Tea_Black rack#2/shelf1"; do
    set -- $pair
    stock="$stock; box create $1; box open box#$i; shelf stock $2 box#$i 12"
    i=$((i + 1))
  done
  [ $name = customers ] && stock="$stock; gate open"
  # Without ad cards: an app-open card at load fills the loading bar at once and the
  # customers would be further on by the time of the shot.
  echo '{"adCards": false}' > "$work/$name/desktop.json"
  "$sim" --data-dir "$work/$name" --exec "$stock; store save; clock advance 1" > /dev/null
  xvfb-run -a -s '-screen 0 1280x720x24' \
    "$game" --windowed 1280x720 --fast-forward 30 --frames 10 --camera -1,1.8,6.3,15,14 --screenshot "$work/$name.png" --data-dir "$work/$name"
done
"$check" "$work/customers.png" 1280 720 \
  --diff "$work/closed.png" 0.75 0.28 0.90 0.60 30 255 \
  --diff "$work/closed.png" 0.02 0.27 0.11 0.55 30 255 \
  --diff "$work/closed.png" 0.25 0.62 0.75 0.98 0 3
# A played day's summary: the day run out headless, then the End Day button pressed in the
# window and the summary drawn over the store, its new-day button up.
mkdir -p "$work/summary"
prepare "$work/summary"
"$sim" --data-dir "$work/summary" --exec "clock advance 8; gate open; clock advance 421" > /dev/null
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 8 --press DayEndButton --frames 5 --screenshot "$work/summary.png" --data-dir "$work/summary"
"$check" "$work/summary.png" 1280 720 \
  --mean 0.30 0.30 0.32 0.70 29 40 49 25 \
  --mean 0.40 0.76 0.44 0.82 46 158 91 30
# The contact sheet on a new data folder: no language panel over it, and the models' names
# printed white on the dark mat under them, large enough to read: a row of names in the
# middle (where the panel would be) and the two nearest rows.
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --contact-sheet "$work/sheet.png" --data-dir "$work/sheet"
"$check" "$work/sheet.png" 1280 720 \
  --mean 0.05 0.89 0.10 0.94 66 68 73 25 \
  --count 0.25 0.512 0.75 0.54 245 245 245 15 40 \
  --count 0.12 0.71 0.90 0.73 245 245 245 15 100 \
  --count 0.12 0.84 0.90 0.86 245 245 245 15 100
# A delivered box of apples seen from its front: the label names what is inside.
mkdir -p "$work/box"
prepare "$work/box"
"$sim" --data-dir "$work/box" --exec "box create Apple; clock frames 600" > /dev/null
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 10 --frames 10 --screenshot "$work/box.png" --data-dir "$work/box" --camera -0.8,0.8,9.0,180,30
"$check" "$work/box.png" 1280 720 \
  --contrast 0.49 0.775 0.51 0.795 20
# The settings panel opened with the HUD's button, drawn over the store: its card and the
# support link's green button.
mkdir -p "$work/settings"
prepare "$work/settings"
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 8 --press SettingsButton --frames 5 --screenshot "$work/settings.png" --data-dir "$work/settings"
"$check" "$work/settings.png" 1280 720 \
  --mean 0.22 0.92 0.30 0.96 30 42 51 25 \
  --mean 0.64 0.84 0.75 0.87 46 158 91 30
# The shop panel opened from the HUD's button, its buy section chosen, two boxes of apples
# and one of oranges put in the cart with the rows' own buttons: the cart's rows, the empty
# room below them, the buy button, and the first rows' pictures (a red apple, an orange drawn
# from their models).
mkdir -p "$work/shop"
prepare "$work/shop"
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 8 --press ShopButton --press ShopBuyBar --press 'ProductRowPlus#1' \
  --press 'ProductRowAddToCart#1' --press 'ProductRowAddToCart#2' --frames 5 --screenshot "$work/shop.png" --data-dir "$work/shop"
"$check" "$work/shop.png" 1280 720 \
  --mean 0.67 0.14 0.91 0.22 45 55 65 12 \
  --mean 0.67 0.24 0.91 0.32 45 55 65 12 \
  --mean 0.67 0.40 0.91 0.60 21 32 42 10 \
  --mean 0.80 0.83 0.93 0.89 52 160 95 25 \
  --count 0.183 0.23 0.227 0.31 200 32 42 40 300 \
  --count 0.183 0.34 0.227 0.42 240 138 28 40 300
# With --developer: the developer button, and the frame-rate and memory overlays turned on
# from the cheat panel, drawn over the store once the panel has closed.
mkdir -p "$work/developer"
prepare "$work/developer"
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --developer --fast-forward 8 --press DeveloperButton --press CheatFPSButton --press CheatMemoryButton \
  --press DevCloseButton --frames 60 --screenshot "$work/developer.png" --data-dir "$work/developer"
"$check" "$work/developer.png" 1280 720 \
  --mean 0.03 0.11 0.07 0.14 125 67 157 30 \
  --mean 0.06 0.17 0.24 0.27 59 57 53 30
# The cashier licence bought from the shop panel headless, then in the window a job applicant
# waited for and interviewed: the hiring panel over the interview camera's view, its card, the
# reject and hire buttons, and the applicant's face in its frame (eyes, hair and skin, not a
# flat disc).
mkdir -p "$work/interview"
"$sim" --data-dir "$work/interview" --exec "clock frames 1; ui press LanguageConfirmButton; clock frames 30; cheat xp 3000; clock advance 8; gate open; shop open; shop tab growth; shop buy cashier; shop close; clock advance 10" > /dev/null
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 2 --interview --frames 5 --screenshot "$work/interview.png" --data-dir "$work/interview"
"$check" "$work/interview.png" 1280 720 \
  --mean 0.28 0.64 0.72 0.70 30 42 51 15 \
  --mean 0.30 0.73 0.45 0.75 179 38 30 30 \
  --mean 0.55 0.73 0.70 0.75 46 158 91 30 \
  --contrast 0.29 0.24 0.35 0.36 25 \
  --count 0.29 0.24 0.35 0.36 255 255 255 40 20
# The HUD's rewarded free-cash button pressed in the window: our house card over the store,
# its green card in the middle and the close button at the top right. Left to run out, the
# card grants the cash, once.
mkdir -p "$work/adcard"
prepare "$work/adcard"
xvfb-run -a -s '-screen 0 1280x720x24' \
  "$game" --windowed 1280x720 --fast-forward 8 --press FreeCashButton --frames 5 --screenshot "$work/adcard.png" --data-dir "$work/adcard"
"$check" "$work/adcard.png" 1280 720 \
  --mean 0.30 0.30 0.70 0.40 46 158 91 25 \
  --mean 0.02 0.30 0.20 0.70 14 26 34 20
mkdir -p "$work/adgrant"
prepare "$work/adgrant"
xvfb-run -a -s '-screen 0 640x360x24' \
  "$game" --windowed 640x360 --fast-forward 8 --press FreeCashButton --frames 420 --data-dir "$work/adgrant"
cash=$("$sim" --data-dir "$work/adgrant" --exec "state UserCash")
if [ "$cash" != '{"UserCash":90.0}' ]; then
  echo "the watched free-cash card left $cash, not the start's \$40 and \$50 more"
  exit 1
fi
# Its impression is in the event log with its revenue (a house card earns nothing) and where it was asked for.
if ! grep '"name":"adImpressionCompleted"' "$work/adgrant/events.jsonl" | grep '"location":"freeCash"' | grep -q '"revenue":0'; then
  echo "events.jsonl has no free-cash impression with its revenue"
  exit 1
fi
# With "adCards" off in desktop.json the game has no ad network: the free-cash button is not there to press.
mkdir -p "$work/adsoff"
prepare "$work/adsoff"
echo '{"adCards": false}' > "$work/adsoff/desktop.json"
said=$(xvfb-run -a -s '-screen 0 640x360x24' \
  "$game" --windowed 640x360 --fast-forward 8 --press FreeCashButton --frames 2 --data-dir "$work/adsoff" 2>&1 || true)
if ! grep -q "FreeCashButton: no such button is shown" <<< "$said"; then
  echo "with ad cards off the free-cash button was still there"
  exit 1
fi
