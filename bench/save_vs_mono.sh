#!/usr/bin/env bash
# Encodes a new game's save with our writer and with mono's BinaryFormatter,
# in one run, and prints how many times faster ours is.
# usage: bench/save_vs_mono.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
bench_bin=$build/bench/latchkey_bench
tool=$build/tests/interop/SaveTool.exe
for f in "$bench_bin" "$tool"; do
  [ -e "$f" ] || { echo "save_vs_mono: $f is missing; build the project first" >&2; exit 1; }
done

ours=$("$bench_bin" --benchmark_filter='^BM_EncodeSave' 2>/dev/null | awk '$1 ~ /_median$/ { print $2 }')
mono_ns=$(mono "$tool" bench 20000 | awk '{ print $2 }')
[ -n "$ours" ] && [ -n "$mono_ns" ] || { echo "save_vs_mono: no figure from a run" >&2; exit 1; }
awk -v o="$ours" -v m="$mono_ns" 'BEGIN {
  printf "encode, median ns: ours %.0f, mono BinaryFormatter %.0f, ratio %.1fx\n", o, m, m / o }'
