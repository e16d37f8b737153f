#!/usr/bin/env bash
# The benches under Wine, each against a baseline of the same run; they print figures and judge nothing.
#   startup  how long the console takes to show its window, against a bare Win32 window, and the memory
#            each holds by then
#   flood    the console under a flood of log-pane messages, against bare receivers on its port: handled
#            rate, drops, send-to-shown time, memory over 100 000 messages, window round trips meanwhile
#   peer     the real service's first SERVER push and its LOGMEMO: pushes until the console shows them,
#            against a bare socket on the console's port
#
#   scripts/bench.sh [startup] [flood] [peer]        (none named: all three, in that order)
#
# Options for one bench go in STARTUP_BENCH_ARGS, FLOOD_BENCH_ARGS, PEER_BENCH_ARGS, for example
# FLOOD_BENCH_ARGS="--memory 0 --latency 100" (each program prints its usage for an unknown option).
# It builds the windows preset and uses that build's Wine prefix. BENCH_BUILD_DIR=<dir> builds and runs
# in a build directory of one's own instead (with its own prefix inside it). Each bench's output is also
# kept in <build>/bench-<name>.txt.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(startup flood peer)
targets=(PelorinConsole)
for name in "${benches[@]}"; do
  case "$name" in
    startup) targets+=(bare_window startup_bench) ;;
    flood) targets+=(bare_receiver flood_bench) ;;
    peer) targets+=(PelorinPeer peer_latency_bench) ;;
    *) echo "unknown bench: $name (startup, flood or peer)" >&2; exit 2 ;;
  esac
done

install_packages
trap stop_started EXIT

if [ -n "${BENCH_BUILD_DIR:-}" ]; then
  build="$(realpath -m "$BENCH_BUILD_DIR")"
  cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  build="$ROOT/build/windows"
  cmake --preset windows >/dev/null
fi
cmake --build "$build" -j2 --target "${targets[@]}"
bin="$build/bin"

start_display
prepare_prefix "$build"

status=0
for name in "${benches[@]}"; do
  case "$name" in
    startup) program=startup_bench.exe; args="${STARTUP_BENCH_ARGS:-}" ;;
    flood) program=flood_bench.exe; args="${FLOOD_BENCH_ARGS:-}" ;;
    peer) program=peer_latency_bench.exe; args="${PEER_BENCH_ARGS:-}" ;;
  esac
  out="$build/bench-$name.txt"
  echo "== $name bench (output in $out)"
  # The console and the service take UDP ports 44445 and 44446, which are machine-wide: one run at a time.
  # The output goes to a file: Wine's helper processes would hold a pipe open.
  # shellcheck disable=SC2086 # the options are words to split
  flock /tmp/pelorin-udp.lock wine "$bin/$program" $args >"$out" 2>&1 </dev/null || status=$?
  cat "$out"
done
exit "$status"
