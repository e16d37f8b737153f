# Shared by the README's commands: packages, the build, the private Wine prefix and the virtual display.
# Everything started here is stopped again by stop_started (call it from an EXIT trap).

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev googletest python3
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 wine fonts-wine fonts-liberation xvfb xauth imagemagick
  unixodbc odbc-postgresql libsqliteodbc tdsodbc postgresql iproute2 nsis osslsigncode openssl msitools wixl faketime"

STARTED_PIDS=()

# The ctest tests that the test command runs under Wine 10 as well (scripts/wine10.sh); soak-tests.sh runs every
# one under Wine 10.
WINE10_TEST_SUITES="console_tests,winui_tests,pane_tests,msi_tests,scale_tests"

install_packages() {
  local missing=()
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

build_windows() {
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j2
}

# A prefix of the build's own (default build/windows), booted once, with Wine's X11 driver told not to wait
# for a window manager. Under another Wine than the host's (PELORIN_WINE, set by scripts/wine10.sh) the prefix
# is one of that Wine's own, wineprefix-<name>.
prepare_prefix() {
  export WINEPREFIX="${1:-$ROOT/build/windows}/wineprefix${PELORIN_WINE:+-$PELORIN_WINE}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/.pelorin-ready" ]; then
    echo "== preparing Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    # Windows has Times New Roman; here its metric twin from fonts-liberation stands in.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null 2>&1 </dev/null
    wineserver -w
    touch "$WINEPREFIX/.pelorin-ready"
  fi
  # A screen scale for the whole session (PELORIN_SCREEN_DPI): Wine 10 reads LogPixels when the session starts.
  if [ -n "${PELORIN_SCREEN_DPI:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$PELORIN_SCREEN_DPI" /f >/dev/null 2>&1 </dev/null
    wineserver -w
  fi
  # Start the prefix's helper processes now, with their output thrown away, so that no later Wine program
  # hands them its own standard handles.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    STARTED_PIDS+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    echo "== virtual display $DISPLAY"
  fi
}

stop_started() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  for pid in "${STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${STARTED_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}
