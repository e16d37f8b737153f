#!/usr/bin/env bash
# The whole test command N times in a row (default 10) on a clean build: a line per run, then "N passed, N failed".
# Each run's output stays in build/soak/run-K.log.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"
cd "$ROOT"
# A save test makes a folder unwritable for real (chattr +i) and lets it go at its end; a run stopped half-way
# may leave one behind, which not even root could remove.
[ -d build ] && chattr -R -i build 2>/dev/null
rm -rf build
mkdir -p build/soak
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
