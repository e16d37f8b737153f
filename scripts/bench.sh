#!/usr/bin/env bash
# The benches under Wine, each against a baseline of the same run; they print figures and judge nothing.
#   startup  how long the console takes to show its window, against a bare Win32 window, and the memory
#            each holds by then
#   flood    the console under a flood of log-pane messages, against bare receivers on its port: handled
#            rate, drops, send-to-shown time, memory over 100 000 messages, window round trips meanwhile
#   peer     the real service's first SERVER push and its LOGMEMO: pushes until the console shows them,
#            against a bare socket on the console's port
#   idle     the console's processor time per second while nothing happens (settled after SERVER, and with
#            no service), against a bare Win32 window
#   hostile  a million mixed and malformed datagrams into the console (about 13 minutes): whether it lives,
#            WM_NULL round trips throughout, private bytes from the first 10 000 to the last, and whether the
#            last message of each kind shows exactly; not among the default benches
#   find     F3 in the find dialog over a full log pane (the largest text a datagram brings, the word at its
#            end) until the pane selects the match, against a pane of one short line, and until the not-found
#            balloon shows; not among the default benches
#
#   fuzz     every libFuzzer target (natively, ASan, UBSan, leak checks), one after the other, for FUZZ_RUNS
#            executions each (default 10 000 000) from the seeds kept in fuzz/corpus/<target>; new inputs stay
#            in the build tree
#
#   scripts/bench.sh [startup] [flood] [peer] [idle] [hostile] [find] [fuzz]  (none named: startup, flood and peer, in that order)
#
# At the end one table gathers every figure that the benches hold against a target (ratios against the
# baseline of the same run, times, memory growth), with the time, the cores and the machine's load.
#
# Options for one bench go in STARTUP_BENCH_ARGS, FLOOD_BENCH_ARGS, PEER_BENCH_ARGS, IDLE_BENCH_ARGS, HOSTILE_BENCH_ARGS,
# FIND_BENCH_ARGS, for example
# FLOOD_BENCH_ARGS="--memory 0 --latency 100" (each program prints its usage for an unknown option).
#
# BENCH_COMPARE=<another PelorinConsole.exe> measures that build of the console beside this one: the startup and
# flood benches start it in turn with this build's console and the baselines, alternating in every round (the
# flood bench then runs 3 rounds unless FLOOD_BENCH_ARGS says --rounds), and a second table gives each figure
# for both consoles and their ratio, this build's over the other's. For example, against a build of an older
# commit in a worktree of its own:
#   BENCH_COMPARE=/work/wt-old/build/windows/bin/PelorinConsole.exe bash scripts/bench.sh flood startup
# It builds the windows preset and uses that build's Wine prefix. BENCH_BUILD_DIR=<dir> builds and runs
# in a build directory of one's own instead (with its own prefix inside it). Each bench's output is also
# kept in <build>/bench-<name>.txt. Under Debian 13's Wine 10 (`bash scripts/wine10.sh run bash scripts/bench.sh
# ...`) the prefix is that Wine's own and the output <build>/bench-<name>-wine10.txt, so that runs under the
# two Wines, at once or one after the other, keep apart.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(startup flood peer)
targets=(PelorinConsole)
fuzz=no
windows_benches=()
for name in "${benches[@]}"; do
  [ "$name" = fuzz ] || windows_benches+=("$name")
  case "$name" in
    fuzz) fuzz=yes ;;
    startup) targets+=(bare_window startup_bench) ;;
    flood) targets+=(bare_receiver flood_bench) ;;
    peer) targets+=(PelorinPeer peer_latency_bench) ;;
    idle) targets+=(bare_window idle_bench) ;;
    hostile) targets+=(hostile_flood_bench) ;;
    find) targets+=(find_bench) ;;
    *) echo "unknown bench: $name (startup, flood, peer, idle, hostile, find or fuzz)" >&2; exit 2 ;;
  esac
done

install_packages
trap stop_started EXIT

if [ "$fuzz" = yes ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j2
  runs="${FUZZ_RUNS:-10000000}"
  # target, its corpus folder, its own options (as in fuzz/CMakeLists.txt)
  fuzzers=(
    "receive_fuzz receive -max_len=8192 -dict=fuzz/link.dict"
    "settings_fuzz settings -max_len=64"
    "connection_string_fuzz connection_string -max_len=512"
    "server_prgstat_fuzz server_prgstat -max_len=1024"
    "pane_span_fuzz pane_span -max_len=20000"
  )
  failed=0
  for line in "${fuzzers[@]}"; do
    read -r target corpus options <<<"$line"
    found="$ROOT/build/fuzz/fuzz/${corpus}_corpus"
    mkdir -p "$found"
    out="build/fuzz/bench-$target.txt"
    echo "== fuzz bench: $runs executions of $target (output in $out)"
    start=$(date +%s)
    # Any crash, sanitizer report or leak ends the run with a non-zero status and the input in build/fuzz/.
    # shellcheck disable=SC2086
    if build/fuzz/fuzz/$target -runs="$runs" $options -timeout=10 -detect_leaks=1 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/$target-" "$found" "fuzz/corpus/$corpus" >"$out" 2>&1; then
      result="no crash, sanitizer report or leak"
    else
      result="FAILED (see $out)"
      failed=1
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done' "$out" || true
    echo "fuzz: $target, $runs executions in $(($(date +%s) - start)) s: $result"
  done
  [ "$failed" = 0 ] || exit 1
  [ ${#windows_benches[@]} -gt 0 ] || exit 0
fi
benches=("${windows_benches[@]}")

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

compare_args=""
if [ -n "${BENCH_COMPARE:-}" ]; then
  other="$(realpath -e "$BENCH_COMPARE")" || { echo "BENCH_COMPARE: $BENCH_COMPARE not found" >&2; exit 2; }
  # A Windows path for the benches; with no spaces in it, as the options are split into words.
  compare_args="--compare $(winepath -w "$other" 2>/dev/null)"
  case "$compare_args" in *" "*" "*) echo "BENCH_COMPARE: no spaces in the path, please: $other" >&2; exit 2 ;; esac
  echo "== comparing with $other"
fi

wine_name="${PELORIN_WINE:+-$PELORIN_WINE}"
status=0
for name in "${benches[@]}"; do
  case "$name" in
    startup) program=startup_bench.exe; args="$compare_args ${STARTUP_BENCH_ARGS:-}" ;;
    flood) program=flood_bench.exe; args="$compare_args${compare_args:+ --rounds 3} ${FLOOD_BENCH_ARGS:-}" ;;
    peer) program=peer_latency_bench.exe; args="${PEER_BENCH_ARGS:-}" ;;
    idle) program=idle_bench.exe; args="${IDLE_BENCH_ARGS:-}" ;;
    hostile) program=hostile_flood_bench.exe; args="${HOSTILE_BENCH_ARGS:-}" ;;
    find) program=find_bench.exe; args="${FIND_BENCH_ARGS:-}" ;;
  esac
  out="$build/bench-$name$wine_name.txt"
  echo "== $name bench (output in $out)"
  # The console and the service take UDP ports 44445 and 44446, which are machine-wide: one run at a time.
  # The output goes to a file: Wine's helper processes would hold a pipe open.
  # shellcheck disable=SC2086 # the options are words to split
  flock -o "${PELORIN_UDP_LOCK:-/tmp/pelorin-udp.lock}" wine "$bin/$program" $args >"$out" 2>&1 </dev/null || status=$?
  cat "$out"
done

# Every figure that a bench holds against a target or reports for information, from all the benches run.
echo
echo "== summary: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s | %-72s | %-12s | %s\n' bench figure measured target
for name in "${benches[@]}"; do
  grep -a '^  RESULT ' "$build/bench-$name$wine_name.txt" 2>/dev/null | sed 's/^  RESULT //' |
    awk -F' [|] ' '{ printf "%-8s | %-72s | %-12s | %s\n", $1, $2, $3, $4 }'
done
if [ -n "$compare_args" ]; then
  echo
  echo "== this build against $other (measured in turn in the same run; this / other)"
  # ratio: of the two medians; paired: the median of the ratios of the two measured in the same round
  printf '%-8s | %-52s | %-9s | %-9s | %-6s | %-6s | %s\n' bench figure this other ratio paired better
  for name in "${benches[@]}"; do
    grep -a '^  COMPARE ' "$build/bench-$name$wine_name.txt" 2>/dev/null | sed 's/^  COMPARE //' |
      awk -F' [|] ' '{ printf "%-8s | %-52s | %-9s | %-9s | %-6s | %-6s | %s\n", $1, $2, $3, $4, $5, $6, $7 }'
  done
fi
exit "$status"
