#!/usr/bin/env bash
# The real window under a virtual X server: the title shows where the scene
# puts it, and a real mouse click on Play opens the first room. With
# "android", the back key first opens the simulated quit dialog over the
# title, a real click answers "No", and the game goes on.
# usage: window_test.sh LATCHKEY SCENE [android]
set -euo pipefail
latchkey=$1
scene=$2
mode=${3:-desktop}
if [ -z "${LK_IN_XVFB:-}" ]; then
  exec env LK_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# The display stack (dbus, GL drivers) keeps allocations for the life of the
# process; under LeakSanitizer those would fail a window run that is fine.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SDL_AUDIODRIVER=dummy "$latchkey" play "$scene" --save-dir "$tmp/save" --as "$mode" &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^latchkey - com.example.title$' | head -n 1)
[ -n "$win" ] || { echo "no window appeared"; exit 1; }

pixel() { convert "$tmp/frame.png" -format "%[hex:p{$1,$2}]" info:; }

# Waits until the window shows colour $3 at design pixel ($1, $2).
wait_for() {
  local i
  for i in $(seq 1 50); do
    if import -window "$win" "$tmp/frame.png" 2>/dev/null && [ "$(pixel "$1" "$2")" = "$3" ]; then return 0; fi
    sleep 0.2
  done
  echo "pixel $1,$2 is $(pixel "$1" "$2"), expected $3"
  return 1
}

wait_for 400 240 40A040           # Play, at the centre
[ "$(pixel 400 400)" = "A0A040" ] || { echo "Help is not below Play"; exit 1; }
[ "$(pixel 100 100)" = "000000" ] || { echo "the title has no backdrop, yet 100,100 is $(pixel 100 100)"; exit 1; }
echo "title shown in a window of $(convert "$tmp/frame.png" -format '%w x %h' info:)"

if [ "$mode" = android ]; then
  # No fill: Play would otherwise be followed by the simulated interstitial.
  xdotool key --window "$win" F1
  xdotool key --window "$win" Escape
  wait_for 200 140 FAFAFA         # the dialog's card, above its title
  echo "the back key opened the quit dialog"
  xdotool mousemove --window "$win" 495 310 click 1   # "No", the second button
  wait_for 200 140 000000         # the card is gone, the title's backdrop shows again
  kill -0 "$pid" || { echo "the game quit on No"; exit 1; }
  echo "No closed the dialog and the game goes on"
fi

xdotool mousemove --window "$win" 400 240 click 1
wait_for 100 100 304050           # the first room fills the screen
echo "the click on Play opened the first room"
