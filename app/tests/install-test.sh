#!/usr/bin/env bash
# Installs the build into a scratch prefix, then runs the installed game and simulator
# with no hint of the source tree: each must find the assets installed beside it.
set -euo pipefail
cmake=$1 build=$2 work=$3
rm -rf "$work"
"$cmake" --install "$build" --prefix "$work/prefix" > "$work.log" 2>&1 || { cat "$work.log"; exit 1; }
for f in bin/quillfen bin/quillfen-sim bin/quillfen-save bin/quillfen-sounds share/quillfen/assets/catalogue/items.json \
         share/quillfen/assets/sounds/sounds.json share/applications/quillfen.desktop share/icons/hicolor/scalable/apps/quillfen.svg; do
  [ -e "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
"$work/prefix/bin/quillfen" --version | grep -q '^quillfen [0-9]'
"$work/prefix/bin/quillfen" --help | grep -q -- '--benchmark'
# The installed copy of the assets, changed, shows the simulator reads that copy.
sed -i 's/"wallHeight": 3,/"wallHeight": 3, "broken": true,/' "$work/prefix/share/quillfen/assets/store/building.json"
if env -u QF_ASSETS "$work/prefix/bin/quillfen-sim" --data-dir "$work/data" --exec "state" > "$work/sim.out" 2>&1; then
  echo "the installed simulator did not read its own assets"; cat "$work/sim.out"; exit 1
fi
grep -q "broken" "$work/sim.out" || { echo "unexpected failure:"; cat "$work/sim.out"; exit 1; }
echo "installed and started from $work/prefix"
