#!/usr/bin/env bash
# Takes the README's screenshots of the practice player, in English and in Japanese,
# on a virtual screen with a window manager: docs/screenshot.png and docs/screenshot-ja.png.
# Needs a build (bash scripts/run.sh or scripts/test.sh) and these Debian packages:
# xvfb openbox x11-apps netpbm fonts-noto-cjk.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${1:-build/app/trackdeck}
home=$(mktemp -d)
pids=()
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
# A home of its own: the practice player and its drive letter, no settings of the user's.
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state
export DISPLAY=:77 QT_QPA_PLATFORM=xcb
Xvfb "$DISPLAY" -screen 0 1024x700x24 -nolisten tcp &
pids+=($!)
sleep 1
openbox &
pids+=($!)
sleep 1

shoot() {
  local lang=$1 out=$2
  LANG=$lang LC_ALL=$lang LANGUAGE= "$app" --demo -geometry 860x540+20+20 &
  local app_pid=$!
  sleep 6
  local id
  id=$(xwininfo -root -tree | awk '!found && /Trackdeck/ && /[0-9]+x[0-9]+/ {print $1; found = 1}')
  # The window manager's frame around it, title bar included.
  local frame
  frame=$(xwininfo -children -id "$id" | awk '/Parent window id/ {print $4}')
  xwd -silent -id "$frame" >"$home/shot.xwd"
  xwdtopnm "$home/shot.xwd" 2>/dev/null | pnmtopng >"$out"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
}

shoot C.UTF-8 docs/screenshot.png
shoot ja_JP.UTF-8 docs/screenshot-ja.png
echo "docs/screenshot.png docs/screenshot-ja.png"
