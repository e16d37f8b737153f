#!/usr/bin/env bash
# The console against the reference service, on this machine's display or a virtual one.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
install_packages
trap stop_started EXIT
build_windows
start_display
prepare_prefix
bin="$ROOT/build/windows/bin"
cd "$bin"
wine PelorinConsole.exe >/dev/null 2>&1 </dev/null &
console=$!
STARTED_PIDS+=($console)
echo "== the console runs on display $DISPLAY; close its window (or press Ctrl+C) to end the demo"
wait "$console" || true
