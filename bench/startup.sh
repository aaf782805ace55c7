#!/usr/bin/env bash
# Start-up of the window: milliseconds from launching `latchkey play` to its
# first presented frame (median of RUNS runs), and the player's peak RSS over
# RSS_FRAMES frames, in a virtual X server.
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
times=()
for _ in $(seq 1 "$runs"); do
  start=$(date +%s.%N)
  line=$(LATCHKEY_REPORT_STARTUP=1 "$latchkey" play "$scene" --save-dir "$save" --frames 1 2>&1 | grep 'first frame')
  shown=$(sed -n 's/.*wall clock \([0-9.]*\) s.*/\1/p' <<<"$line")
  times+=("$(awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(( (runs + 1) / 2 ))p" <<<"$sorted")
echo "first presented frame: median ${median} ms over ${runs} runs (each: $(tr '\n' ' ' <<<"$sorted"))"
for kind in desktop android; do
  rss=$( { /usr/bin/time -f '%M' "$latchkey" play "$scene" --save-dir "$save" --as "$kind" --frames "$rss_frames" 2>&1 >/dev/null; } | tail -n 1)
  echo "peak RSS over ${rss_frames} frames (--as ${kind}): $(( rss / 1024 )) MB"
done
