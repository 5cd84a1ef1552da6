#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 600) on a copy of its corpus,
# one target per core at a time.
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

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DTRACKDECK_FUZZ=ON -DTRACKDECK_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$B" -j"$(nproc)"

# Inputs longer than the largest seed: the MPEG analysis reads a head, a middle
# and a tail block, and a whole drive holds several files.
max_len() {
  case $1 in
    fuzz_mpegaudio | fuzz_globalgain) echo 65536 ;;
    fuzz_drive) echo 131072 ;;
    *) echo 0 ;;
  esac
}

# One target, its output kept apart so that parallel runs do not interleave.
run_one() {
  local target=$1 name corpus work log status=0
  name=$(basename "$target")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  log=$(mktemp)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  local options=(-max_total_time="$SECONDS_EACH" -print_final_stats=0)
  [ "$(max_len "$name")" = 0 ] || options+=(-max_len="$(max_len "$name")")
  "$target" "${options[@]}" "$work" >"$log" 2>&1 || status=$?
  echo "== $name, $SECONDS_EACH s: $([ $status = 0 ] && echo ok || echo FAILED)"
  [ $status = 0 ] || cat "$log"
  rm -rf "$work" "$log"
  return $status
}

jobs_max=$(nproc)
pids=()
failed=0
for target in "$B"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  run_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs_max" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
