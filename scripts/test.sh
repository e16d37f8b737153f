#!/usr/bin/env bash
# Every test: the code without Windows natively (sanitizers, fuzzer), then the real programs under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/postgres.sh"
cd "$ROOT"
install_packages
trap 'stop_test_postgres; stop_started' EXIT

echo "== native tests (AddressSanitizer, UBSan)"
cmake --preset native >/dev/null
cmake --build --preset native -j2
ctest --preset native

echo "== fuzzing the receive path, the settings readers, the connection string, SERVER and PRGSTAT:, the pane span"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2
ctest --test-dir build/fuzz --output-on-failure

echo "== Windows build and tests under Wine"
build_windows
echo "== the same Windows sources through clang (mingw target, warnings as errors)"
bash scripts/clang-check.sh
start_display
prepare_prefix
start_test_postgres
# UDP ports 44445/44446 are machine-wide: one run at a time. A run in a network namespace of its own
# (unshare -n) has ports of its own and may name a lock of its own in PELORIN_UDP_LOCK.
status=0
flock -o "${PELORIN_UDP_LOCK:-/tmp/pelorin-udp.lock}" ctest --preset windows || status=$?

# A second Wine, Debian 13's Wine 10 (scripts/wine10.sh, its root file system built once in build/wine10-root):
# the suites named in PELORIN_WINE10 (comma-separated ctest names, "all", or 0 for none); the rest run under
# Wine 10 in scripts/soak-tests.sh.
wine10="${PELORIN_WINE10:-$WINE10_TEST_SUITES}"
if [ "$wine10" != 0 ]; then
  echo "== the Windows tests under Wine 10: $wine10"
  bash scripts/wine10.sh suites "$wine10" || status=$?
  # Wine 10 takes the screen's scale once, when a prefix's session starts: the scale suite once more, in a prefix
  # of its own whose session starts at 144 DPI.
  if [ "$wine10" = all ] || [[ ",$wine10," == *,scale_tests,* ]]; then
    echo "== the scale tests under Wine 10 in a session at 144 DPI"
    PELORIN_WINE=wine10-dpi144 PELORIN_SCREEN_DPI=144 GTEST_FILTER='ScreenScales.EveryMeasure*' \
      bash scripts/wine10.sh suites scale_tests || status=$?
  fi
fi
exit "$status"
