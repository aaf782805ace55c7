#!/usr/bin/env bash
# Renders the demo's art (art-src/*.svg -> images/*.png, with rsvg-convert) and
# synthesises its sounds (sounds/*.wav|ogg, with sox). Only what is missing or
# older than its source is made again. Usage: render-assets.sh [SCENE_DIR]
set -euo pipefail
dir="${1:-$(dirname "$0")}"
cd "$dir"
mkdir -p images sounds

for svg in art-src/*.svg; do
  png="images/$(basename "${svg%.svg}").png"
  if [ ! -e "$png" ] || [ "$svg" -nt "$png" ]; then
    rsvg-convert -o "$png.tmp.$$" "$svg" && mv -f "$png.tmp.$$" "$png"
  fi
done

# name | sox synthesis arguments (after "sox -n -r 22050 -c 1 OUT")
sound() {
  local out="sounds/$1"; shift
  if [ ! -e "$out" ] || [ "$0" -nt "$out" ]; then
    local tmp="sounds/.tmp.$$.${out##*.}"
    sox -q -n -r 22050 -c 1 "$tmp" "$@" && mv -f "$tmp" "$out"
  fi
}
sound bg_loop.ogg  synth 8 sine 110 sine 164.8 sine 220 tremolo 0.25 60 fade q 0.5 8 0.5 vol 0.25
sound whoosh.wav   synth 0.35 pinknoise band 900 600 fade q 0.05 0.35 0.25 vol 0.6
sound click.wav    synth 0.05 square 1400 fade q 0.002 0.05 0.04 vol 0.4
sound tick.wav     synth 0.04 sine 2200 fade q 0.002 0.04 0.03 vol 0.5
sound door.wav     synth 0.7 sawtooth 140-70 vol 0.4 lowpass 900 fade q 0.05 0.7 0.3 vol 0.5
sound thunk.wav    synth 0.15 sine 180-60 fade q 0.005 0.15 0.1 vol 0.8
sound fanfare.wav  synth 0.25 sine 523.3 : synth 0.25 sine 659.3 : synth 0.5 sine 784 fade q 0.01 0.5 0.3 vol 0.6
sound pickup.wav   synth 0.2 sine 660-1320 fade q 0.01 0.2 0.1 vol 0.5
sound slide.wav    synth 0.18 brownnoise band 500 300 fade q 0.02 0.18 0.1 vol 0.6
sound buzz.wav     synth 0.25 square 90 vol 0.4 lowpass 600 fade q 0.01 0.25 0.1 vol 0.4
