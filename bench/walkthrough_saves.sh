#!/usr/bin/env bash
# What saves cost a game: the demo's walkthrough played headless with its
# save folder on the disk and on a tmpfs (memory), median wall time of RUNS
# runs each, interleaved, and their ratio. A ratio near 1 means no frame
# waited for the disk.
# usage: bench/walkthrough_saves.sh [LATCHKEY] [RUNS] [DISK_PARENT] [TMPFS_PARENT]
#   DISK_PARENT defaults to the build folder, TMPFS_PARENT to the first
#   writable tmpfs findmnt lists.
set -euo pipefail
cd "$(dirname "$0")/.."
latchkey=${1:-build/default/latchkey}
runs=${2:-15}
disk_parent=${3:-$(dirname "$latchkey")}
tmpfs_parent=${4:-}
if [ -z "$tmpfs_parent" ]; then
  while read -r target; do
    if [ -d "$target" ] && [ -w "$target" ]; then tmpfs_parent=$target; break; fi
  done < <(findmnt -rn -t tmpfs -o TARGET)
fi
[ -n "$tmpfs_parent" ] || { echo "walkthrough_saves: no writable tmpfs found; name one" >&2; exit 1; }
disk=$(mktemp -d -p "$disk_parent" lk-saves-disk.XXXXXX)
mem=$(mktemp -d -p "$tmpfs_parent" lk-saves-mem.XXXXXX)
trap 'rm -rf "$disk" "$mem"' EXIT

one_run() { # folder -> milliseconds
  rm -rf "$1"/* "$1"/.[!.]* 2>/dev/null || true
  local t0 t1
  t0=$(date +%s%N)
  "$latchkey" autoplay scenes/demo scenes/demo/walkthrough.txt --quiet --save-dir "$1" >/dev/null 2>&1 || { echo "walkthrough_saves: the walkthrough failed" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }'; }

disk_us=() mem_us=()
for _ in $(seq 1 "$runs"); do
  disk_us+=("$(one_run "$disk")")
  mem_us+=("$(one_run "$mem")")
done
d=$(printf '%s\n' "${disk_us[@]}" | median)
m=$(printf '%s\n' "${mem_us[@]}" | median)
awk -v d="$d" -v m="$m" -v n="$runs" 'BEGIN {
  printf "walkthrough, median of %d runs: saves on disk %.1f ms, on tmpfs %.1f ms, ratio %.2fx\n", n, d, m, d / m }'
# In one process, without start-up and quit: the play alone, the game
# thread's CPU time, the wait for the last save, saves and files written.
bench_bin=$(dirname "$latchkey")/bench/latchkey_bench
if [ -x "$bench_bin" ]; then
  LK_BENCH_DISK_DIR=$disk LK_BENCH_TMPFS_DIR=$mem "$bench_bin" --benchmark_filter='^BM_WalkthroughSaves' 2>/dev/null |
    awk '/_median/ { print }'
fi
