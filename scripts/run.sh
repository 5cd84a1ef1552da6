#!/usr/bin/env bash
# Builds Trackdeck and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trackdeck trackdeck-cli
exec build/app/trackdeck "$@"
