#!/usr/bin/env bash
# Start-up of the window: milliseconds from launching `latchkey play` to its
# first presented frame (median of RUNS runs), against the same for
# bench/minimal_window (SDL2 alone: a window and one present), launched in
# turn with it, as it is and with the two hints the game sets without a GPU
# (SDL's software renderer, no OpenGL framebuffer), and the player's peak RSS
# over RSS_FRAMES frames, in a virtual X server set up as the window tests
# set theirs.
# usage: bench/startup.sh LATCHKEY [SCENE] [RUNS] [RSS_FRAMES]
set -euo pipefail
latchkey=$1
scene=${2:-scenes/demo}
runs=${3:-9}
rss_frames=${4:-300}
if [ -z "${LK_IN_XVFB:-}" ]; then
  exec env LK_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$latchkey" "$scene" "$runs" "$rss_frames"
fi
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-}
export DBUS_SESSION_BUS_ADDRESS=disabled:
minimal=${LK_MINIMAL_WINDOW:-$(dirname "$latchkey")/bench/minimal_window}

# Milliseconds from launching the command to the present it reports, and
# (in the global `ended`) to its end.
launch_to_present() {
  local start line shown end
  start=$(date +%s.%N)
  line=$("$@" 2>&1 | grep 'first frame')
  end=$(date +%s.%N)
  shown=$(sed -n 's/.*wall clock \([0-9.]*\) s.*/\1/p' <<<"$line")
  ended=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}
median_of() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

times=() refs=() soft=() ends=()
for _ in $(seq 1 "$runs"); do
  # Each run a first launch: no save yet, as a player's first start.
  rm -rf "$save"/* "$save"/.[!.]* 2>/dev/null || true
  launch_to_present env LATCHKEY_REPORT_STARTUP=1 "$latchkey" play "$scene" --save-dir "$save" --frames 1 >"$save.t"
  times+=("$(cat "$save.t")")
  ends+=("$(awk -v e="$ended" -v p="${times[-1]}" 'BEGIN { printf "%.1f", e - p }')")
  if [ -x "$minimal" ]; then
    refs+=("$(launch_to_present "$minimal")")
    soft+=("$(launch_to_present env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$minimal")")
  fi
done
rm -f "$save.t"
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(median_of <<<"$sorted")
echo "first presented frame: median ${median} ms over ${runs} runs (each: $(tr '\n' ' ' <<<"$sorted"))"
echo "from that present to the program's end (--frames 1): median $(printf '%s\n' "${ends[@]}" | median_of) ms"
if [ "${#refs[@]}" -gt 0 ]; then
  ref=$(printf '%s\n' "${refs[@]}" | median_of)
  awk -v g="$median" -v r="$ref" 'BEGIN {
    printf "minimal SDL2 window, launched in turn: median %.1f ms; the game takes %.2fx its time\n", r, g / r }'
  ref=$(printf '%s\n' "${soft[@]}" | median_of)
  awk -v g="$median" -v r="$ref" 'BEGIN {
    printf "the same with the game'"'"'s software-renderer hints: median %.1f ms; the game takes %.2fx its time\n", r, g / r }'
fi
for kind in desktop android; do
  rss=$( { /usr/bin/time -f '%M' "$latchkey" play "$scene" --save-dir "$save" --as "$kind" --frames "$rss_frames" 2>&1 >/dev/null; } | tail -n 1)
  echo "peak RSS over ${rss_frames} frames (--as ${kind}): $(( rss / 1024 )) MB"
done
