#!/usr/bin/env bash
# Runs every fuzz target for a short while, all at once: each replays its
# seed corpus, then tries new inputs for SECONDS. Exits 1 when any target
# finds a crash, a leak, a timeout or too much memory; the input that did it
# is kept in BIN_DIR/artifacts/.
#   fuzz/run-smoke.sh BIN_DIR [SECONDS]
set -uo pipefail
bin=$(cd "$1" && pwd)
secs=${2:-20}
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=(save_reader scene_loader scene_run json_array web_address)
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  # New inputs go to the first folder, so the seed corpus stays as it is.
  "$bin/fuzz_$t" -dict="$t.dict" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$t-" "$work/$t" "$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $t: $(grep -E '^#[0-9]+' "$work/$t.log" | tail -1)"
  else
    status=1
    echo "fuzz $t: FAILED"
    tail -n 40 "$work/$t.log"
    mkdir -p "$bin/artifacts"
    cp "$work/$t"-* "$bin/artifacts/" 2>/dev/null && echo "fuzz $t: input kept in $bin/artifacts/"
  fi
done
exit $status
