# Sourced by the window's tests with their arguments (GAME CHECK WORK, then SIM for most): exits 77 (skipped)
# where there is no virtual display, starts from an empty work folder, keeps sound and leak
# reports out of the picture.
game=$1 check=$2 work=$3 sim=$4
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing: skipped"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

# DIR COMMANDS: a player state made headless. Only prefs.db stays: the store's own files are
# the game's to make.
player_state() {
  mkdir -p "$1"
  "$sim" --data-dir "$1" --exec "$2" > /dev/null
  find "$1" -mindepth 1 -maxdepth 1 ! -name 'prefs.db*' -exec rm -rf {} +
}
