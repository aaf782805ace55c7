#!/usr/bin/env bash
# A desktop export of the demo opens its window at the title screen and
# plays on a click on Play, started through its launcher in an environment
# holding only what a desktop session gives (PATH, HOME, the display), from
# another working folder: window_test.sh does the looking and clicking.
# usage: exported_window_test.sh LATCHKEY DEMO
set -euo pipefail
latchkey=$1
demo=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$latchkey" export desktop "$demo" "$tmp/game" >/dev/null
mkdir "$tmp/home" "$tmp/elsewhere"
# Takes window_test.sh's "COMMAND SCENE ARGS" and hands the launcher
# "COMMAND ARGS": it puts in its own scene. A sanitizer build keeps the
# options window_test.sh sets (no leak report for the display stack's).
cat >"$tmp/via-launcher" <<SH
#!/bin/sh
command=\$1
shift 2
cd "$tmp/elsewhere"
exec env -i PATH=/usr/bin:/bin HOME="$tmp/home" DISPLAY="\$DISPLAY" XAUTHORITY="\${XAUTHORITY:-}" \
  SDL_AUDIODRIVER="\${SDL_AUDIODRIVER:-}" DBUS_SESSION_BUS_ADDRESS=disabled: ASAN_OPTIONS="\${ASAN_OPTIONS:-}" \
  "$tmp/game/play" "\$command" "\$@"
SH
chmod +x "$tmp/via-launcher"
"$here/../backends/desktop/window_test.sh" "$tmp/via-launcher" "$tmp/game/scene" Title/Play_Page/Play 400 250
