#!/usr/bin/env bash
# Start-up of the window: milliseconds from launching `latchkey play` to its
# first presented frame (median of RUNS runs), against the same for
# bench/minimal_window (SDL2 alone: a window and one present), launched in
# turn with it, as it is and with the two hints the game sets without a GPU
# (SDL's software renderer, no OpenGL framebuffer), and the player's peak RSS
# over RSS_FRAMES frames, in a virtual X server set up as the window tests
# set theirs.
# usage: bench/startup.sh LATCHKEY [SCENE] [RUNS] [RSS_FRAMES]
#   LK_BEFORE=OTHER_LATCHKEY: another build (an earlier commit's) measured
#   the same way, launched in turn with the rest, for a before and after
#   from one run.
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

programs=("$latchkey")
if [ -n "${LK_BEFORE:-}" ]; then programs=("$LK_BEFORE" "$latchkey"); fi
declare -A times=() ends=()
refs=() soft=()
for _ in $(seq 1 "$runs"); do
  for p in "${programs[@]}"; do
    # Each run a first launch: no save yet, as a player's first start.
    rm -rf "$save"/* "$save"/.[!.]* 2>/dev/null || true
    launch_to_present env LATCHKEY_REPORT_STARTUP=1 "$p" play "$scene" --save-dir "$save" --frames 1 >"$save.t"
    t=$(cat "$save.t")
    times[$p]+="$t "
    ends[$p]+="$(awk -v e="$ended" -v p="$t" 'BEGIN { printf "%.1f", e - p }') "
  done
  if [ -x "$minimal" ]; then
    refs+=("$(launch_to_present "$minimal")")
    soft+=("$(launch_to_present env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$minimal")")
  fi
done
rm -f "$save.t"
ref="" ref_soft=""
if [ "${#refs[@]}" -gt 0 ]; then
  ref=$(printf '%s\n' "${refs[@]}" | median_of)
  ref_soft=$(printf '%s\n' "${soft[@]}" | median_of)
  echo "minimal SDL2 window, launched in turn: median ${ref} ms; with the game's software-renderer hints: median ${ref_soft} ms"
fi
for p in "${programs[@]}"; do
  [ "${#programs[@]}" -gt 1 ] && echo "== $p"
  sorted=$(tr ' ' '\n' <<<"${times[$p]}" | sed '/^$/d' | sort -n)
  median=$(median_of <<<"$sorted")
  echo "first presented frame: median ${median} ms over ${runs} runs (each: $(tr '\n' ' ' <<<"$sorted"))"
  echo "from that present to the program's end (--frames 1): median $(tr ' ' '\n' <<<"${ends[$p]}" | sed '/^$/d' | median_of) ms"
  if [ -n "$ref" ]; then
    awk -v g="$median" -v r="$ref" -v s="$ref_soft" 'BEGIN {
      printf "the game takes %.2fx the minimal window'"'"'s time, %.2fx with the hints\n", g / r, g / s }'
  fi
done
# RSS runs in turn too; the median of RSS_RUNS each.
rss_runs=${LK_RSS_RUNS:-1}
declare -A rss=()
for _ in $(seq 1 "$rss_runs"); do
  for kind in desktop android; do
    for p in "${programs[@]}"; do
      rss[$p.$kind]+="$( { /usr/bin/time -f '%M' "$p" play "$scene" --save-dir "$save" --as "$kind" --frames "$rss_frames" 2>&1 >/dev/null; } | tail -n 1) "
    done
  done
done
for p in "${programs[@]}"; do
  [ "${#programs[@]}" -gt 1 ] && echo "== $p"
  for kind in desktop android; do
    kb=$(tr ' ' '\n' <<<"${rss[$p.$kind]}" | sed '/^$/d' | sort -n | sed -n "$(( (rss_runs + 1) / 2 ))p")
    echo "peak RSS over ${rss_frames} frames (--as ${kind}): $(( kb / 1024 )) MB (${kb} kB, median of ${rss_runs})"
  done
done
