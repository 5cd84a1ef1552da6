#!/usr/bin/env bash
# Builds the tests that run work on several threads (the window's worker, the
# parallel reader, the conversion pool, the copier, the per-thread
# transliterator) under ThreadSanitizer and runs them. BUILD_DIR (default build-tsan) may be given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build="${BUILD_DIR:-build-tsan}"
tests=(app_test_window_tracks app_test_window_convert app_test_window_import
  ops_test_trackops ops_test_convertadd ops_test_exportops ops_test_importops ops_test_pulleddrive
  ops_test_sync ops_test_levelling
  convert_test_conversion tracks_test_trackwriter platform_test_transliteration)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRACKDECK_SANITIZE=thread "${launcher[@]}" >/dev/null
# Only these tests, and the program some of them run.
cmake --build "$build" -j"$(nproc)" --target trackdeck-cli "${tests[@]}"
export TSAN_OPTIONS="suppressions=$PWD/.ci/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --no-tests=error --output-on-failure -j"$(nproc)" \
  -R "^($(IFS='|'; echo "${tests[*]}"))\$"
