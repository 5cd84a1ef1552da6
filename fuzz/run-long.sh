#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 600) on a copy of its corpus.
#
# usage: bash fuzz/run-long.sh [SECONDS] [BUILD_DIR]
#
# BUILD_DIR (default build-fuzz) is configured and brought up to date first. The committed corpus is never changed: new inputs stay in a
# temporary copy, and a crash leaves its input in the current folder. To keep
# new seeds, minimise them first (fuzz_X -merge=1 NEW_DIR fuzz/corpus/X NEW_FINDS).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
B=${2:-build-fuzz}

cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTRACKDECK_FUZZ=ON -DTRACKDECK_GUI=OFF -DTRACKDECK_TESTS=OFF >/dev/null
cmake --build "$B" -j"$(nproc)"

# Inputs longer than the largest seed: the MPEG analysis reads a head, a middle
# and a tail block, and a whole drive holds several files.
max_len() {
  case $1 in
    fuzz_mpegaudio) echo 65536 ;;
    fuzz_drive) echo 131072 ;;
    *) echo 0 ;;
  esac
}

for target in "$B"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $name, $SECONDS_EACH s"
  options=(-max_total_time="$SECONDS_EACH" -print_final_stats=0)
  [ "$(max_len "$name")" = 0 ] || options+=(-max_len="$(max_len "$name")")
  "$target" "${options[@]}" "$work"
  rm -rf "$work"
done
