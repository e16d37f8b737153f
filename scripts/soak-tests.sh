#!/usr/bin/env bash
# The whole test command N times in a row (default 10) on a clean build: a line per run, then "N passed, N failed".
# Each run's output stays in build/soak/run-K.log. Each run has every Windows suite under Wine 10 as well, where the
# test command has only some (PELORIN_WINE10 says otherwise: a list of ctest names, or 0 for none). The clean
# build keeps Wine 10's root file system (build/wine10-root), which is no product of the sources and takes
# minutes to build.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"
cd "$ROOT"
# A save test makes a folder unwritable for real (chattr +i) and lets it go at its end; a run stopped half-way
# may leave one behind, which not even root could remove.
if [ -d build ]; then
  find build -mindepth 1 -maxdepth 1 ! -name wine10-root -exec chattr -R -i {} + 2>/dev/null
  find build -mindepth 1 -maxdepth 1 ! -name wine10-root -exec rm -rf {} +
fi
mkdir -p build/soak
export PELORIN_WINE10="${PELORIN_WINE10:-all}"
passed=0
failed=0
for k in $(seq "$runs"); do
  start=$(date +%s)
  if bash scripts/test.sh >"build/soak/run-$k.log" 2>&1; then
    passed=$((passed + 1))
    verdict=passed
  else
    failed=$((failed + 1))
    verdict="FAILED (build/soak/run-$k.log)"
  fi
  echo "run $k: $verdict in $(($(date +%s) - start)) s"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
