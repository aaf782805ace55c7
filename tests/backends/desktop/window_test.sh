#!/usr/bin/env bash
# The real window under a virtual X server shows what `latchkey shot` draws
# of the same scene: first the title screen, then, after a real mouse click on
# the Play button at window pixel (X, Y), the first room. With "android", the back key first opens
# the simulated quit dialog over the title, a real click answers "No", and
# the game goes on.
# usage: window_test.sh LATCHKEY SCENE PLAY_PATH X Y [desktop|android]
set -euo pipefail
latchkey=$1
scene=$2
play_path=$3
play_x=$4
play_y=$5
mode=${6:-desktop}
. "$(dirname "$0")/virtual_display.sh"
in_virtual_display 1024x768 "$0" "$@"

# The expected pictures, drawn off screen by the same drawing code.
"$latchkey" shot "$scene" "$tmp/title.png" --as "$mode" --save-dir "$tmp/shot-save" >/dev/null 2>"$tmp/shot.err"
printf 'wait 0.2\nclick %s\nwait 1\n' "$play_path" >"$tmp/play.txt"
"$latchkey" shot "$scene" --script "$tmp/play.txt" "$tmp/room.png" --as "$mode" --save-dir "$tmp/shot-save2" >/dev/null 2>>"$tmp/shot.err"
# Every picture the scene shows can be drawn (a capture not taken yet is no fault).
if grep . "$tmp/shot.err"; then echo "the shots complained"; exit 1; fi

SDL_AUDIODRIVER=dummy "$latchkey" play "$scene" --save-dir "$tmp/save" --as "$mode" &
pid=$!
win=$(find_game_window "$scene")
[ -n "$win" ] || { echo "no window appeared"; exit 3; }

pixel() { convert "$tmp/frame.png" -format "%[hex:p{$1,$2}]" info:; }
# Pixels of the window that differ from a picture by more than a little.
# On android the simulated banner strip (top left, 320 x 50) is drawn over
# the game in the window only, so it is left out of the comparison.
differing() {
  local a="$tmp/frame.png" b=$1
  if [ "$mode" = android ]; then
    convert "$a" -fill black -draw 'rectangle 0,0 320,50' "$tmp/frame-masked.png"
    convert "$b" -fill black -draw 'rectangle 0,0 320,50' "$tmp/expected-masked.png"
    a="$tmp/frame-masked.png" b="$tmp/expected-masked.png"
  fi
  compare -metric AE -fuzz 8% "$a" "$b" null: 2>&1 | cut -d' ' -f1 || true
}

# Waits until the window shows picture $1 (all but 2 % of its pixels).
wait_for_picture() {
  local i n=0 limit=$((800 * 480 / 50))
  for i in $(seq 1 50); do
    if import -window "$win" "$tmp/frame.png" 2>/dev/null; then
      n=$(differing "$1")
      [ "$n" -le "$limit" ] 2>/dev/null && return 0
    fi
    sleep 0.2
  done
  echo "the window differs from $(basename "$1") in $n pixels"
  cp "$tmp/frame.png" "${LK_WINDOW_FAIL_PNG:-/dev/null}" 2>/dev/null || true
  return 1
}

# Waits until the window shows colour $3 at design pixel ($1, $2).
wait_for_pixel() {
  local i
  for i in $(seq 1 50); do
    if import -window "$win" "$tmp/frame.png" 2>/dev/null && [ "$(pixel "$1" "$2")" = "$3" ]; then return 0; fi
    sleep 0.2
  done
  echo "pixel $1,$2 is $(pixel "$1" "$2"), expected $3"
  return 1
}

wait_for_picture "$tmp/title.png"
echo "title shown in a window of $(convert "$tmp/frame.png" -format '%w x %h' info:)"

if [ "$mode" = android ]; then
  # No fill: Play would otherwise be followed by the simulated interstitial.
  xdotool key --window "$win" F1
  xdotool key --window "$win" Escape
  wait_for_pixel 200 140 FAFAFA   # the dialog's card, above its title
  echo "the back key opened the quit dialog"
  xdotool mousemove --window "$win" 495 310 click 1   # "No", the second button
  wait_for_picture "$tmp/title.png"
  kill -0 "$pid" || { echo "the game quit on No"; exit 1; }
  echo "No closed the dialog and the game goes on"
fi

xdotool mousemove --window "$win" "$play_x" "$play_y" click 1
wait_for_picture "$tmp/room.png"
echo "the click on Play opened the first room"
