#!/usr/bin/env bash
# `latchkey play` is quiet by default: on a machine whose sound device cannot
# be opened it prints one line saying the game plays silently, not the sound
# library's own errors, and none of the game's progress lines; warnings and
# errors still show, and --verbose shows every line of the game's log.
# usage: quiet_play_test.sh LATCHKEY
set -euo pipefail
latchkey=$1
. "$(dirname "$0")/virtual_display.sh"
in_virtual_display 1024x768 "$0" "$@"
# A device name no machine has: ALSA fails to open it, and would say so at length.
export SDL_AUDIODRIVER=alsa AUDIODEV=latchkey-no-such-device
silent="latchkey: no sound device, so the game plays silently ("

fail() { echo "quiet_play_test: $1"; echo "--- stderr:"; cat "$2"; exit 1; }

"$latchkey" new "$tmp/game" >/dev/null
"$latchkey" play "$tmp/game" --frames 30 --save-dir "$tmp/a" 2>"$tmp/quiet.txt"
[ "$(wc -l <"$tmp/quiet.txt")" -eq 1 ] || fail "a quiet run printed more than one line" "$tmp/quiet.txt"
grep -qF "$silent" "$tmp/quiet.txt" || fail "no line about playing silently" "$tmp/quiet.txt"

"$latchkey" play "$tmp/game" --frames 30 --save-dir "$tmp/b" --verbose 2>"$tmp/verbose.txt"
grep -qx "save file not exist" "$tmp/verbose.txt" || fail "--verbose left out the game's log" "$tmp/verbose.txt"
grep -qx "com.example.game" "$tmp/verbose.txt" || fail "--verbose left out the game's log" "$tmp/verbose.txt"
! grep -q "^ALSA lib" "$tmp/verbose.txt" || fail "the sound library's errors were printed" "$tmp/verbose.txt"

# A damaged save: its error and warning show in a quiet run.
mkdir "$tmp/c"
printf 'not a save' >"$tmp/c/teshgame_july49.txt"
"$latchkey" play "$tmp/game" --frames 30 --save-dir "$tmp/c" 2>"$tmp/damaged.txt"
grep -q "^error: save file damaged: " "$tmp/damaged.txt" || fail "a quiet run hid an error" "$tmp/damaged.txt"
grep -q "^warning: damaged save file kept as " "$tmp/damaged.txt" || fail "a quiet run hid a warning" "$tmp/damaged.txt"
! grep -qx "Data reset complete!" "$tmp/damaged.txt" || fail "a quiet run printed a progress line" "$tmp/damaged.txt"
# A scene with an error, with a display to play it on: its faults, from the
# load the window would play, and no window (exit 1, no sound opened).
cp -r "$tmp/game" "$tmp/fault"
sed -i 's/"name": "obj5"/"name": "objx"/' "$tmp/fault/scene.json"
rc=0
"$latchkey" play "$tmp/fault" --frames 30 --save-dir "$tmp/d" 2>"$tmp/fault.txt" || rc=$?
[ "$rc" -eq 1 ] || fail "a scene with an error exited $rc, not 1" "$tmp/fault.txt"
grep -q 'error: collectible "objx" must be named' "$tmp/fault.txt" || fail "the scene's error was not printed" "$tmp/fault.txt"
grep -q "so it is not played" "$tmp/fault.txt" || fail "no line saying the scene is not played" "$tmp/fault.txt"
! grep -qF "$silent" "$tmp/fault.txt" || fail "a refused scene opened the sound" "$tmp/fault.txt"
echo "quiet_play_test: ok"
