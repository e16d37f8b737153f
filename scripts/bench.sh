#!/usr/bin/env bash
# The benches under Wine: how long the console takes to show its window, against a bare Win32 window
# started the same way in the same run, and the memory each holds by then. They print; nothing is judged.
#
#   scripts/bench.sh [startup_bench options: --runs N --warmup N --timeout-ms N]
#
# It builds the windows preset and uses that build's Wine prefix. BENCH_BUILD_DIR=<dir> builds and runs
# in a build directory of one's own instead (with its own prefix inside it).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
install_packages
trap stop_started EXIT

if [ -n "${BENCH_BUILD_DIR:-}" ]; then
  build="$(realpath -m "$BENCH_BUILD_DIR")"
  cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target PelorinConsole bare_window startup_bench
else
  build="$ROOT/build/windows"
  build_windows
fi
bin="$build/bin"

start_display

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.pelorin-ready" ]; then
  echo "== booting Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 </dev/null
  # Without a window manager Wine's X11 driver waits 2 s on every close unless it manages no windows.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
  wineserver -w
  touch "$WINEPREFIX/.pelorin-ready"
fi
# The prefix's helper processes start now with their output thrown away: started by the bench they would
# inherit its output file and hold it open.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

# The console takes UDP port 44445, which is machine-wide: one run at a time.
out="$build/bench-startup.txt"
echo "== startup bench (output in $out)"
status=0
flock /tmp/pelorin-udp.lock wine "$bin/startup_bench.exe" "$@" >"$out" 2>&1 </dev/null || status=$?
cat "$out"
exit "$status"
