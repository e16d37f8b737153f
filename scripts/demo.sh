#!/usr/bin/env bash
# The console against the reference service, with four companion programs, all on 127.0.0.1; on the
# display that is set, else on a virtual one with screenshots. Ctrl+C or closing the console ends it all.
# DEMO_SECONDS=N ends the demo by itself after N seconds.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo-peer-setup.sh"
cd "$ROOT"
install_packages
trap stop_started EXIT
headless=0
[ -n "${DISPLAY:-}" ] || headless=1
# Only what the demo runs: the console, the reference service, its companion programs and the screenshot helper.
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target PelorinConsole PelorinPeer "${DEMO_COMPANIONS[@]}" ShowConsoleTab
start_display
prepare_prefix

bin="$ROOT/build/windows/bin"
demo="$ROOT/build/demo"
mkdir -p "$demo"
lay_out_peer_demo "$bin"
start_peer_demo "$bin"
echo "== reference service PelorinPeer.exe started (its log: $bin/PelorinPeer.log)"

(cd "$bin" && exec wine PelorinConsole.exe >/dev/null 2>&1 </dev/null) &
console=$!
STARTED_PIDS+=($console)
echo "== the console runs on display $DISPLAY; close its window or press Ctrl+C to end the demo"

shot="$demo/screenshot.png"
tabshot="$demo/otomatik-baslatma.png"
started=$SECONDS
while kill -0 "$console" 2>/dev/null; do
  sleep 2
  if [ "$headless" = 1 ] && [ $((SECONDS - started)) -ge 8 ]; then
    import -window root "$shot" 2>/dev/null && [ ! -f "$shot.told" ] && { echo "== screenshot: $shot (renewed every few seconds)"; touch "$shot.told"; }
    # Once the service has reported its programs: the companion programs' tab, the console's window alone.
    if [ ! -f "$tabshot" ] && [ $((SECONDS - started)) -ge 12 ]; then
      if geometry=$(wine "$bin/ShowConsoleTab.exe" 3 2>/dev/null </dev/null | tr -d '\r') && [ -n "$geometry" ]; then
        sleep 1
        import -window root -crop "$geometry" +repage "$tabshot" 2>/dev/null && echo "== screenshot of Otomatik Başlatma: $tabshot"
      fi
    fi
  fi
  if [ -n "${DEMO_SECONDS:-}" ] && [ $((SECONDS - started)) -ge "$DEMO_SECONDS" ]; then break; fi
done
rm -f "$shot.told"
echo "== demo ended"
