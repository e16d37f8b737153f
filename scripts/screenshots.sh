#!/usr/bin/env bash
# The console's tab "Otomatik Başlatma" against the reference service at 100, 125, 150 and 200 %, as pictures for
# people to look at: docs/otomatik-baslatma-<dpi>.png. Each scale is a start of the console and the service in a
# Wine prefix of this script's own (build/screenshots), with the prefix's LogPixels set to the DPI, on a virtual
# screen of its own large enough for the window at 200 %.
#   scripts/screenshots.sh [dpi ...]      (none named: 96 120 144 192)
# The console and the service take UDP ports 44445 and 44446, which are machine-wide: on a shared machine run it
# in a network namespace of its own,
#   unshare -n bash -c 'ip link set lo up && bash scripts/screenshots.sh'
# PELORIN_UDP_LOCK names the lock that keeps other users of those ports apart, as for the tests.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo-peer-setup.sh"
cd "$ROOT"
trap stop_started EXIT

dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 120 144 192)

cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target PelorinConsole PelorinPeer "${DEMO_COMPANIONS[@]}" ShowConsoleTab

# A screen of its own: the display that is set may be smaller than the window at 200 %.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
STARTED_PIDS+=($!)
export DISPLAY=":$n"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

work="$ROOT/build/screenshots"
bin="$work/bin"
mkdir -p "$bin"
for name in PelorinConsole PelorinPeer "${DEMO_COMPANIONS[@]}" ShowConsoleTab; do
  cp "$ROOT/build/windows/bin/$name.exe" "$bin/"
done
prepare_prefix "$work"
lay_out_peer_demo "$bin"

# Where Wine and Windows keep the screen's DPI: the user's setting, and the machine's that older programs read.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
  # Every Wine process of the prefix reads it at its start: none may be left from the scale before.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
}

lock="${PELORIN_UDP_LOCK:-/tmp/pelorin-udp.lock}"
for dpi in "${dpis[@]}"; do
  set_dpi "$dpi"
  exec 9>"$lock"
  flock 9
  start_peer_demo "$bin"
  (cd "$bin" && exec wine PelorinConsole.exe >/dev/null 2>&1 </dev/null) &
  STARTED_PIDS+=($!)
  # The service pushes its report every 2 seconds and starts the programs marked AutoRun: by 10 seconds the
  # tab's lamps show what runs.
  sleep 10
  out="$ROOT/docs/otomatik-baslatma-$dpi.png"
  geometry=$(wine "$bin/ShowConsoleTab.exe" 3 2>/dev/null </dev/null | tr -d '\r')
  [ -n "$geometry" ] || { echo "no console window at $dpi DPI" >&2; exit 1; }
  # The tab's change painted.
  sleep 1
  import -window root -crop "$geometry" +repage -strip "$out"
  echo "== $dpi DPI: $out ($geometry)"
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  flock -u 9
done
set_dpi 96
