#!/usr/bin/env bash
# Designer mode in a real window under a virtual X server, on a copy of the
# demo: a click selects the Play button (outlined, named in the panel), a
# drag moves it and Ctrl+S writes exactly that node's position into
# scene.json; a nudge and two undos write the file back to its first bytes;
# and an edit of scene.json from outside, while a zoom view is open, reloads
# into that view rather than the title screen, as does a changed picture.
# usage: design_window_test.sh LATCHKEY DEMO
set -euo pipefail
latchkey=$1
demo=$2
. "$(dirname "$0")/virtual_display.sh"
in_virtual_display 1600x900 "$0" "$@"

cp -r "$demo" "$tmp/demo"
scene="$tmp/demo/scene.json"
cp "$scene" "$tmp/original.json"

# The zoom view of the study's desk, drawn off screen by the same drawing code.
printf 'wait 0.2\nclick Title/Play_Page/Play\nwait 0.3\nclick Bg1/zoom2\nwait 1\n' >"$tmp/zoom.txt"
"$latchkey" shot "$tmp/demo" --script "$tmp/zoom.txt" "$tmp/zoom.png" --save-dir "$tmp/shot-save" >/dev/null 2>&1

SDL_AUDIODRIVER=dummy "$latchkey" play "$tmp/demo" --design --save-dir "$tmp/save" 2>"$tmp/log.txt" &
pid=$!
win=$(find_game_window "$tmp/demo")
[ -n "$win" ] || { echo "no window appeared"; exit 3; }

grab() { import -window "$win" "$tmp/frame.png" 2>/dev/null; }
# How many pixels of the rectangle W x H at (X, Y) have colour HEX.
count() {
  convert "$tmp/frame.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "#$5" -fill white -opaque "#$5" \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# Waits until count X Y W H HEX reaches N.
wait_for_count() {
  local i n=0
  for i in $(seq 1 50); do
    if grab; then
      n=$(count "$1" "$2" "$3" "$4" "$5")
      [ "$n" -ge "$6" ] && return 0
    fi
    sleep 0.2
  done
  echo "$7: found $n pixels of #$5 in $3x$4+$1+$2, expected at least $6"
  cp "$tmp/frame.png" "${LK_WINDOW_FAIL_PNG:-/dev/null}" 2>/dev/null || true
  return 1
}
reloads() { grep -c "reloaded" "$tmp/log.txt" || true; }
wait_for_reloads() {
  local i
  for i in $(seq 1 50); do
    [ "$(reloads)" -ge "$1" ] && return 0
    sleep 0.2
  done
  echo "the window did not reload scene.json ($(reloads) reloads, expected $1)"
  cat "$tmp/log.txt"
  return 1
}
wait_for_file() {
  local i
  for i in $(seq 1 50); do
    cmp -s "$scene" "$1" && return 0
    sleep 0.1
  done
  echo "scene.json is not as expected:"
  diff "$1" "$scene" | head -n 20 || true
  return 1
}

# The window is the game's 800 x 480 and the panel's 340 on its right.
wait_for_count 900 440 200 30 1C1E24 5000 "the panel"
[ "$(convert "$tmp/frame.png" -format '%w' info:)" = 1140 ] || { echo "the window is not widened for the panel"; exit 1; }
echo "designer mode opened with its panel"

# A click on the Play button selects it: its bounds outlined in yellow, its path in the panel.
xdotool mousemove --window "$win" 400 250 click 1
wait_for_count 300 215 201 12 FFE63C 150 "the selection's outline"
[ "$(count 805 100 330 60 FFFFFF)" -ge 40 ] || { echo "the panel names no selection"; exit 1; }
cp "$tmp/frame.png" "${LK_DESIGN_PNG:-/dev/null}" 2>/dev/null || true
echo "the click selected the Play button"

# Dragged 30 right and 20 up: one unit a pixel here, so [0, -10] becomes [30, 10].
xdotool mousemove --window "$win" 400 250 mousedown 1 mousemove --window "$win" 410 245 \
  mousemove --window "$win" 420 238 mousemove --window "$win" 430 230
sleep 0.2
xdotool mouseup 1
sleep 0.2
xdotool key --window "$win" ctrl+s
sed 's/{"name": "Play", "position": \[0, -10\]/{"name": "Play", "position": [30, 10]/' "$tmp/original.json" >"$tmp/moved.json"
! cmp -s "$tmp/moved.json" "$tmp/original.json" || { echo "the test's edit of the file did not apply"; exit 1; }
wait_for_file "$tmp/moved.json"
wait_for_reloads 1
echo "the drag and Ctrl+S wrote exactly the button's position"

# A nudge, saved; then undo, undo, save: the first bytes again.
xdotool key --window "$win" Right
xdotool key --window "$win" ctrl+s
sed 's/"position": \[30, 10\]/"position": [31, 10]/' "$tmp/moved.json" >"$tmp/nudged.json"
wait_for_file "$tmp/nudged.json"
wait_for_reloads 2
xdotool key --window "$win" ctrl+z ctrl+z
xdotool key --window "$win" ctrl+s
wait_for_file "$tmp/original.json"
wait_for_reloads 3
echo "the nudge and two undos brought scene.json back to its first bytes"

# Playing (F2) into the desk's zoom view, then designer mode again and an outside edit.
xdotool key --window "$win" F2
sleep 0.5
xdotool mousemove --window "$win" 400 250 click 1
sleep 1
xdotool mousemove --window "$win" 360 300 click 1
sleep 1.5
xdotool key --window "$win" F2
sleep 0.5
sed -i 's/"name": "zoom4", "position": \[200, -50\]/"name": "zoom4", "position": [201, -50]/' "$scene"
! cmp -s "$scene" "$tmp/original.json" || { echo "the outside edit did not apply"; exit 1; }
wait_for_reloads 4
shows_zoom_view() {
  local i differing=0
  for i in $(seq 1 25); do
    grab
    convert "$tmp/frame.png" -crop 800x480+0+0 +repage "$tmp/game.png"
    differing=$(compare -metric AE -fuzz 8% "$tmp/game.png" "$tmp/zoom.png" null: 2>&1 | cut -d' ' -f1 || true)
    [ "$differing" -le $((800 * 480 / 50)) ] 2>/dev/null && return 0
    sleep 0.2
  done
  echo "$1: the game differs from the zoom view in $differing pixels"
  cp "$tmp/frame.png" "${LK_WINDOW_FAIL_PNG:-/dev/null}" 2>/dev/null || true
  return 1
}
shows_zoom_view "after the outside edit"
echo "the outside edit reloaded into the open zoom view"

# A picture changed on disk reloads too, into the same view.
sleep 1.1
touch "$tmp/demo/images/room_study.png"
wait_for_reloads 5
shows_zoom_view "after the picture changed"
echo "a changed picture reloaded into the same view"
