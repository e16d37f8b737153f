# The reference service beside the console for the demo. Source this file, then:
#   lay_out_peer_demo "$bin"         # settings files in $bin (the peer's own database lands there too), the
#                                    # companion programs under the prefix's Program Files
#   start_peer_demo "$bin"           # PelorinPeer.exe in the background, its log in $bin/PelorinPeer.log
# It relies on STARTED_PIDS and stop_started of common.sh; wineserver -k there ends the companion programs too.

# The companion programs the service starts and closes, each a build target and an executable of that name.
DEMO_COMPANIONS=(Halvar Pennick Sorvent Tamrisk)

# CRLF line ends, as the Windows profile functions write them.
write_ini() { sed 's/$/\r/' >"$1"; }

lay_out_peer_demo() {
  local bin="$1"
  # The companion programs where a site has them, under the prefix's Program Files (prepare_prefix first).
  local site="Program Files (x86)\\Varnoska"
  for name in "${DEMO_COMPANIONS[@]}"; do
    mkdir -p "$WINEPREFIX/drive_c/${site//\\//}/$name"
    cp "$bin/$name.exe" "$WINEPREFIX/drive_c/${site//\\//}/$name/"
  done

  # [Link] is left out: the peer's defaults equal the console's. [Database] is left out too: the peer keeps its
  # own SQLite database, PelorinPeer.db beside it, and names it in SERVER; the console reaches it through the
  # SQLite ODBC driver, which runs on the host side of Wine.
  write_ini "$bin/PelorinPeer.ini" <<EOF
[Service]
CommandPort=44450
Version=4.2
Build=118
PushIntervalMs=2000
EOF
  write_ini "$bin/PelorinConsole.ini" <<EOF
[Database]
Driver=SQLite3
EOF

  # The console owns TulPaths.ini once the operator has saved it; lay out a first one only.
  if [ ! -f "$bin/TulPaths.ini" ]; then
    {
      for name in "${DEMO_COMPANIONS[@]}"; do
        local autorun=0
        [ "$name" = Halvar ] && autorun=1
        printf '[%s]\nDosyaYolu=C:\\%s\\%s\\%s.exe\nAutoRun=%s\nAutoRestart=0\n' "$name" "$site" "$name" "$name" "$autorun"
      done
      printf '[Kurlar]\nOtomatikKurGetir=0\n[Mesaj]\nMesajAl=1\n'
    } | write_ini "$bin/TulPaths.ini"
  fi
}

start_peer_demo() {
  local bin="$1"
  (cd "$bin" && exec wine PelorinPeer.exe >"$bin/PelorinPeer.log" 2>&1 </dev/null) &
  STARTED_PIDS+=($!)
}
