#!/usr/bin/env bash
# Times trackdeck-cli against its yardsticks on a generated player drive, in one hyperfine run.
#
# usage: bash bench/run.sh [--full] [--tracks N] [--mb MB] [--add-files N] [--jobs N]
#                          [--runs N] [--tmp DIR] [--keep] [--no-install]
#
#   --tracks N, --mb MB  size of the generated drive (default 200 tracks, 110 MB: a quick run)
#   --full               a full player: 999 tracks, 560 MB
#   --add-files N        files written by the write test (default 200, at most --tracks)
#   --jobs N             threads of the parallel floor (default 8: cold reads wait on the disk)
#   --runs N             at least N timed runs per command (default 10)
#   --tmp DIR            where the drives are made (default $TMPDIR or /tmp); point it at a
#                        disk, not a tmpfs, for the cold and write figures
#   --keep               keep the drives and results
#   --no-install         do not apt-get missing tools
#
# Builds build-bench/ (Release, no tests, benchmarks on), generates a drive with
# bench/gendrive.py, checks that trackdeck-cli ls and the TagLib peer print what
# the drive holds, then times warm reloads (ls, the floor, TagLib), cold reloads
# (ls, the floor serially and with --jobs threads), the start on an empty player,
# and the write of --add-files tracks (add --init, cp + sync, a copy with fsync per
# file), and prints each speed goal as a ratio of medians of that run. Then the
# window, offscreen (bench_window): its start to the rows painted, F5 on the warm
# drive, and the longest stall of its event loop during those and the write of
# --add-files tracks, in a second table with their goals (set for --full).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD

TRACKS=200 MB=110 ADD=200 JOBS=8 RUNS=10 KEEP=0 INSTALL=1
PARENT=${TMPDIR:-/tmp}
while [ $# -gt 0 ]; do
  case $1 in
    --full) TRACKS=999 MB=560 ;;
    --tracks) TRACKS=$2; shift ;;
    --mb) MB=$2; shift ;;
    --add-files) ADD=$2; shift ;;
    --jobs) JOBS=$2; shift ;;
    --runs) RUNS=$2; shift ;;
    --tmp) PARENT=$2; shift ;;
    --keep) KEEP=1 ;;
    --no-install) INSTALL=0 ;;
    -h | --help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[ "$ADD" -gt "$TRACKS" ] && ADD=$TRACKS

say() { printf '== %s\n' "$*" >&2; }

if [ "$INSTALL" = 1 ]; then
  bash scripts/deps.sh
  missing=()
  for p in hyperfine libtag1-dev libbenchmark-dev python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    say "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
fi

say "building trackdeck-cli and the yardsticks in build-bench/"
B=$SRC/build-bench
generator=()
[ -f "$B/CMakeCache.txt" ] || ! command -v ninja >/dev/null || generator=(-G Ninja)
cmake -S . -B "$B" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTRACKDECK_BENCH=ON >/dev/null
cmake --build "$B" -j"$(nproc)" --target trackdeck-cli bench_floor bench_evict bench_copy \
  bench_taglib bench_reload bench_window bench_convert >/dev/null
CLI=$B/cli/trackdeck-cli FLOOR=$B/bench/bench_floor EVICT=$B/bench/bench_evict
COPY=$B/bench/bench_copy TAGLIB=$B/bench/bench_taglib WINDOW=$B/bench/bench_window

mkdir -p "$PARENT"
W=$(mktemp -d "$PARENT/trackdeck-bench.XXXXXX")
if [ "$KEEP" = 1 ]; then trap 'say "kept $W"' EXIT; else trap 'rm -rf "$W"' EXIT; fi
# The drive table and settings of the user stay out of it; Qt wants a private runtime folder.
export XDG_CONFIG_HOME=$W/config XDG_RUNTIME_DIR=$W/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
fstype=$(findmnt -n -o FSTYPE -T "$W" 2>/dev/null || stat -f -c %T "$W")
[ "$fstype" = tmpfs ] && say "warning: $W is on tmpfs: the cold and write figures mean nothing there"

say "generating a drive of $TRACKS tracks, $MB MB"
D=$W/drive E=$W/empty T=$W/written
python3 bench/gendrive.py "$D" --tracks "$TRACKS" --mb "$MB" --expect "$W/expected.txt" \
  --manifest "$W/variants.tsv"
mkdir -p "$E/MUSIC" "$E/INFO" "$E/PLAYLIST"
printf '0\n' > "$E/H2.PL"
printf '0,0\n' > "$E/ROOT.PL"
LIST=$W/add.txt
find "$D/MUSIC" -type f -name '*.MP3' | sort | head -n "$ADD" > "$LIST"
ADD_BYTES=$(xargs -d '\n' -a "$LIST" stat -c %s | awk '{s += $1} END {print s}')

say "checking what each reader prints"
"$CLI" ls "$D" > "$W/ls.txt"
"$TAGLIB" "$D" > "$W/taglib.txt"
"$FLOOR" "$D" > "$W/floor.txt"
"$FLOOR" -j "$JOBS" "$D" | cmp -s - "$W/floor.txt" || { echo "floor -j $JOBS differs" >&2; exit 1; }
for out in ls taglib; do
  differ=$(diff "$W/expected.txt" "$W/$out.txt" | grep -c '^>' || true)
  if [ "$differ" = 0 ]; then
    say "$out: prints what the drive holds"
  else
    kinds=$(diff "$W/expected.txt" "$W/$out.txt" | awk -F'\t' '
      NR == FNR { kind[$1] = $2; next }
      /^> / { split($1, w, " "); if (w[2] in kind) n[kind[w[2]]]++ }
      END { for (k in n) { printf "%s%s %d", sep, k, n[k]; sep = ", " } }' "$W/variants.tsv" -)
    say "$out: $differ lines differ from what the drive holds (${kinds:-playlists});" \
      "diff $W/expected.txt $W/$out.txt"
  fi
done
mkdir "$T"
xargs -d '\n' -a "$LIST" "$CLI" add --init "$T" > /dev/null
stored=$("$CLI" ls "$T" | sed -n '1s/Tracks: //p')
[ "$stored" = "$ADD" ] || { echo "add stored $stored of $ADD files" >&2; exit 1; }
rm -rf "$T"

q() { printf '%q' "$1"; }
qD=$(q "$D") qE=$(q "$E") qT=$(q "$T") qL=$(q "$LIST")
warm=true
cold="$(q "$EVICT") $qD"
fresh="rm -rf $qT && mkdir $qT && sync"
fresh_music="rm -rf $qT && mkdir -p $qT/MUSIC && sync"
say "warming the drive's pages"
find "$D" -type f -exec cat {} + > /dev/null

say "timing (hyperfine, at least $RUNS runs each)"
hyperfine --style basic --min-runs "$RUNS" --warmup 1 --export-json "$W/hyperfine.json" \
  -n "ls warm" -p "$warm" "$(q "$CLI") ls $qD" \
  -n "floor warm" -p "$warm" "$(q "$FLOOR") $qD" \
  -n "taglib warm" -p "$warm" "$(q "$TAGLIB") $qD" \
  -n "ls cold" -p "$cold" "$(q "$CLI") ls $qD" \
  -n "floor cold" -p "$cold" "$(q "$FLOOR") $qD" \
  -n "floor -j$JOBS cold" -p "$cold" "$(q "$FLOOR") -j $JOBS $qD" \
  -n "ls empty drive" -p true "$(q "$CLI") ls $qE" \
  -n "true" -p true "true" \
  -n "add" -p "$fresh" "xargs -d '\n' -a $qL $(q "$CLI") add --init $qT" \
  -n "cp + sync" -p "$fresh_music" "xargs -d '\n' -a $qL cp -t $qT/MUSIC && sync" \
  -n "copy + fsync each" -p "$fresh_music" "xargs -d '\n' -a $qL $(q "$COPY") $qT/MUSIC" >&2

# The window's goals are for a warm drive; the cold runs above evicted it.
say "timing the window (bench_window: $RUNS starts, $RUNS reloads, a write of $ADD files)"
find "$D" -type f -exec cat {} + > /dev/null
"$WINDOW" "$D" --starts "$RUNS" --reloads "$RUNS" --add-files "$ADD" --tmp "$W" \
  > "$W/window.txt" 2> "$W/window.err" || { cat "$W/window.err" >&2; exit 1; }

echo
echo "Trackdeck benchmark, $(date -u +%Y-%m-%d): $TRACKS tracks, $(du -sm "$D/MUSIC" | cut -f1) MiB," \
  "$(nproc) cores, $fstype under $PARENT, $(uname -r)"
echo
python3 bench/summary.py "$W/hyperfine.json" "$ADD_BYTES" "$ADD" "$W/window.txt"

echo
say "timing conversion to MP3 (bench_convert: 50 FLAC files, one at a time, then in parallel)"
"$B/bench/bench_convert" --tmp "$W"
