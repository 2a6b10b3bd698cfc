#!/usr/bin/env bash
# Plays a golden script up to its first "game pause" and checks that the pause left the
# store's three files on disk, each readable by the save tool.
#   saves-after-pause.sh SIM SAVE_TOOL ASSETS SCRIPT WORK
set -euo pipefail
sim=$1 save=$2 assets=$3 script=$4 work=$5
rm -rf "$work"
mkdir -p "$work/data"
grep -q '^game pause' "$script" || { echo "no 'game pause' in $script"; exit 1; }
sed '/^game pause/q' "$script" > "$work/until-pause.qfs"
"$sim" --data-dir "$work/data" --assets "$assets" --seed 1 --transcript "$work/until-pause.qfs" > "$work/transcript.out" 2>&1 \
  || { cat "$work/transcript.out"; exit 1; }
failed=0
for f in rack.json box.dat shop.dat; do
  if [ ! -s "$work/data/$f" ]; then
    echo "$f: not written by the pause"
    failed=1
  elif ! "$save" check "$work/data/$f"; then
    echo "$f: does not check"
    failed=1
  fi
done
exit $failed
