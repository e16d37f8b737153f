#!/usr/bin/env bash
# The Wine suites and benches under a second Wine: Debian 13's Wine 10, in a root file system of its own in the
# build tree, beside the host's Debian 12 Wine 8.
#   bash scripts/wine10.sh prepare       builds build/wine10-root once (again only when its marker is missing)
#   bash scripts/wine10.sh ctest ARGS    ctest --preset windows ARGS under Wine 10, in the prefix
#                                        build/windows/wineprefix-wine10, with a display and the test PostgreSQL
#                                        server of its own unless the caller has them (DISPLAY,
#                                        PELORIN_TEST_PG_CONTROL)
#   bash scripts/wine10.sh suites LIST   the same for the ctest tests named in LIST (comma-separated, as
#                                        console_tests,winui_tests), or every one for "all"
#   bash scripts/wine10.sh run CMD ...   CMD with Wine 10 as its wine, wineboot, wineserver and winepath (e.g.
#                                        `bash scripts/wine10.sh run bash scripts/bench.sh flood`)
# ctest, suites and run build the root first when it is missing.
# Run it in a network namespace of its own, as every Wine run here (unshare -n, PELORIN_UDP_LOCK).
#
# The programs run in the root by chroot, with the source tree bound at its own path inside, so that the build
# tree's absolute paths hold there; /proc, /dev and the host's X11 sockets are bound as well, and the test
# server's folder. The mounts are made in a mount namespace of this script's own (unshare -m): they are undone
# at its end by the trap, and vanish with the namespace when the script is killed, so that nothing outside ever
# sees them (a later `rm -rf build` does not walk into /proc).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

WINE10_ROOT="$ROOT/build/wine10-root"
WINE10_MARK="$WINE10_ROOT/.pelorin-wine10-ready"
WINE10_SHIMS="$ROOT/build/wine10-bin"
WINE10_PACKAGES="wine wine64 fonts-wine fonts-liberation xvfb xauth python3 imagemagick procps e2fsprogs
  unixodbc odbc-postgresql libsqliteodbc"
MOUNTED=()

# The mirror the host's own packages come from.
debian_mirror() {
  sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | grep -v security | head -1
}

bind_into_root() { # <host path> [recursive]: the same path inside the root
  mkdir -p "$WINE10_ROOT$1"
  mount "--${2:-bind}" "$1" "$WINE10_ROOT$1"
  MOUNTED=("$WINE10_ROOT$1" "${MOUNTED[@]}")
}

unmount_all() {
  for target in "${MOUNTED[@]}"; do umount -R "$target" 2>/dev/null || umount -R -l "$target" || true; done
  MOUNTED=()
}

prepare_root() {
  [ -f "$WINE10_MARK" ] && return 0
  command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
  local start
  start=$(date +%s)
  echo "== building the Wine 10 root in $WINE10_ROOT"
  rm -rf "$WINE10_ROOT"
  # The root is built in an environment of its own: the caller's may name host folders that the root does not
  # have (the test command's ODBCSYSINI, which the ODBC drivers' install scripts would write to, and fail).
  local clean=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
  "${clean[@]}" debootstrap --variant=minbase trixie "$WINE10_ROOT" "$(debian_mirror)"
  bind_into_root /proc
  # shellcheck disable=SC2086 # the package list is words
  "${clean[@]}" chroot "$WINE10_ROOT" sh -c "apt-get update -q && apt-get install -y -q \
    --no-install-recommends $(echo $WINE10_PACKAGES) && apt-get clean"
  "${clean[@]}" chroot "$WINE10_ROOT" wine --version
  unmount_all
  touch "$WINE10_MARK"
  echo "== Wine 10 root built in $(($(date +%s) - start)) s"
}

# wine, wineboot, wineserver and winepath for the host's scripts: each runs the root's program in the root, in
# the caller's folder (the same path there when it lies in the source tree).
write_shims() {
  mkdir -p "$WINE10_SHIMS"
  for name in wine wineboot wineserver winepath; do
    cat >"$WINE10_SHIMS/$name" <<SH
#!/bin/sh
exec chroot "$WINE10_ROOT" /usr/bin/env PATH=/usr/local/bin:/usr/bin:/bin \\
  /bin/sh -c 'cd "\$1" 2>/dev/null || cd /; shift; exec /usr/bin/$name "\$@"' $name "\$PWD" "\$@"
SH
    chmod 755 "$WINE10_SHIMS/$name"
  done
}

# Inside the root there is no PostgreSQL server program: a test's stop and start of the test server go to a
# host process through a named pipe, one line "<action> <result file>" each, and the host runs the real script.
relay_server_control() {
  local real="$PELORIN_TEST_PG_CONTROL" folder
  folder="$(dirname "$real")"
  bind_into_root "$folder"
  local fifo="$folder/wine10-control.fifo" relay="$folder/wine10-control.sh"
  rm -f "$fifo"
  mkfifo "$fifo"
  cat >"$relay" <<SH
#!/bin/sh
printf '%s %s\n' "\$1" "\$2" >"$fifo"
SH
  (
    while :; do
      if read -r action result <"$fifo"; then sh "$real" "$action" "$result" || true; fi
    done
  ) &
  STARTED_PIDS+=($!)
  export PELORIN_TEST_PG_CONTROL="$relay"
}

# Everything that runs a Wine 10 program: the mounts, the shims first on PATH, a prefix of Wine 10's own.
enter_root() {
  prepare_root
  bind_into_root /proc
  bind_into_root /dev rbind
  bind_into_root "$ROOT"
  mkdir -p /tmp/.X11-unix
  bind_into_root /tmp/.X11-unix
  write_shims
  export PATH="$WINE10_SHIMS:$PATH"
  # The prefixes (wine-run.sh, prepare_prefix) are named for this Wine. The console is one instance per prefix,
  # and a run's end stops every program of its prefix: a second run at once (a bench beside the tests) names a
  # prefix of its own, PELORIN_WINE=wine10-<anything>.
  export PELORIN_WINE="${PELORIN_WINE:-wine10}"
}

in_own_mount_namespace() { # re-runs this script in a mount namespace of its own
  if [ -z "${PELORIN_WINE10_NAMESPACE:-}" ]; then
    PELORIN_WINE10_NAMESPACE=1 exec unshare -m --propagation private bash "$ROOT/scripts/wine10.sh" "$@"
  fi
}

command="${1:-}"
[ $# -gt 0 ] && shift
case "$command" in
  prepare)
    in_own_mount_namespace prepare
    trap unmount_all EXIT
    prepare_root
    ;;
  suites)
    list="${1:?suites: a comma-separated list of ctest tests, or all}"
    shift
    if [ "$list" = all ]; then
      exec bash "$ROOT/scripts/wine10.sh" ctest "$@"
    fi
    exec bash "$ROOT/scripts/wine10.sh" ctest -R "^(${list//,/|})\$" "$@"
    ;;
  ctest)
    in_own_mount_namespace ctest "$@"
    source "$(dirname "$0")/postgres.sh"
    trap 'stop_started; [ -n "$PG_DIR" ] && stop_test_postgres; unmount_all' EXIT
    build_windows
    [ -n "${PELORIN_TEST_PG_CONTROL:-}" ] || start_test_postgres
    enter_root
    relay_server_control
    start_display
    prepare_prefix
    echo "== Windows tests under $(wine --version)"
    flock -o "${PELORIN_UDP_LOCK:-/tmp/pelorin-udp.lock}" ctest --preset windows "$@"
    ;;
  run)
    in_own_mount_namespace run "$@"
    trap 'stop_started; unmount_all' EXIT
    enter_root
    "$@"
    ;;
  *)
    echo "usage: $0 prepare | ctest [ctest options] | suites all|NAME[,NAME...] | run command [arguments]" >&2
    exit 2
    ;;
esac
