# Sourced by the window tests. `in_virtual_display SCREEN "$0" "$@"` runs the
# test again inside a virtual X server of that size and exits with its code;
# a window that never maps (exit 3: a server that came up badly on a loaded
# machine) is given one more server, any other failure stands. Inside the
# server it makes $tmp, a folder removed at the end together with the game
# the test started as $pid.
in_virtual_display() {
  local screen=$1
  shift
  if [ -z "${LK_IN_XVFB:-}" ]; then
    local attempt rc
    for attempt in 1 2; do
      rc=0
      env LK_IN_XVFB=1 xvfb-run -a -s "-screen 0 ${screen}x24" "$@" || rc=$?
      [ "$rc" -eq 3 ] && [ "$attempt" -eq 1 ] && { echo "no window on the first X server; trying another"; continue; }
      exit "$rc"
    done
  fi
  tmp=$(mktemp -d)
  pid=""
  trap 'cleanup_display_test' EXIT
  # The display stack (dbus, GL drivers) keeps allocations for the life of
  # the process; under LeakSanitizer those would fail a window run that is fine.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # The virtual display runs no D-Bus daemon. Looking for one (SDL asks D-Bus
  # at start-up) can deadlock the sanitizer's allocator now and then, so don't.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
}

cleanup_display_test() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}

# The window of the scene folder $1, as the game names it: its game.title,
# else "latchkey - APP_ID"; waits up to a minute (a sanitizer build on a
# loaded machine can take long to map it) and prints its id, or nothing.
find_game_window() {
  local game title
  game=$(grep -m 1 '"game":' "$1/scene.json")
  title=$(sed -n 's/.*"title": *"\([^"]*\)".*/\1/p' <<<"$game")
  [ -n "$title" ] || title="latchkey - $(sed -n 's/.*"app_id": *"\([^"]*\)".*/\1/p' <<<"$game")"
  timeout 60 xdotool search --sync --onlyvisible --name "^$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$title")\$" | head -n 1 || true
}
