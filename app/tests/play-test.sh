#!/usr/bin/env bash
# A newcomer's opening minutes played in the window from a new data folder, as a person
# plays them: keys, mouse moves, clicks and touches put into SDL's queue, each step checked
# for its answer (the run fails at the first that is not). Ends with two customers served at
# the register. The whole first day into the second is scripts/desktop-run.
# Exit 77 (skipped) where there is no virtual display to run it on.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
plays=$4
mkdir -p "$work/data"
cd "$work"
if ! xvfb-run -a -s '-screen 0 1280x720x24' "$game" --windowed 1280x720 --data-dir "$work/data" \
     --play "$plays/opening.play" --screenshot "$work/last.png" > "$work/play.log" 2>&1; then
  grep -v 'error \[game\]' "$work/play.log" | tail -20
  exit 1
fi
grep -c '^play: ' "$work/play.log"
# The language panel over the dimmed store, Nolly's white bubble, the price panel's green
# confirm button, and the register's view after the second customer.
"$check" "$work/language.png" 1280 720 --mean 0.42 0.60 0.58 0.66 46 158 91 30
"$check" "$work/welcome.png" 1280 720 --mean 0.08 0.72 0.25 0.79 245 245 245 30
"$check" "$work/price.png" 1280 720
"$check" "$work/served.png" 1280 720
