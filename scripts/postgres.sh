# A private PostgreSQL server for the database tests, and the private ODBC driver list that reaches it. Source
# this file after common.sh, then:
#   start_test_postgres    # cluster in a temporary folder, on 127.0.0.1 at a free port; exports what the tests read
#   stop_test_postgres     # pg_ctl stop and remove the folder (call it from the EXIT trap)
# A test that stops the server and starts it again on the same port runs the script named in
# PELORIN_TEST_PG_CONTROL: `sh <script> stop|start <result file>`; the result file gets pg_ctl's exit code once
# pg_ctl is done (written whole, by a rename), for a caller that cannot wait on the process itself.
# FreeTDS is registered too, for a driver that reports a login time-out as HYT00.
# The console's default driver name "SQL Server" is registered for the PostgreSQL Unicode driver, so that the
# console's own connection string is what reaches the server. libpq takes the port from PGPORT, since the
# connection string names the server only.

PG_DIR=""

start_test_postgres() {
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
  PG_DIR="$(mktemp -d /tmp/pelorin-pg.XXXXXX)"
  chmod 755 "$PG_DIR"
  # A password of this run only, for the tests' administrator login.
  local password
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  printf '%s\n' "$password" >"$PG_DIR/admin-password"
  chown -R postgres "$PG_DIR"
  runuser -u postgres -- "$bin/initdb" -D "$PG_DIR/data" -U pelorin_admin -A scram-sha-256 \
    --pwfile="$PG_DIR/admin-password" >"$PG_DIR/initdb.log" 2>&1 || { cat "$PG_DIR/initdb.log"; return 1; }
  rm -f "$PG_DIR/admin-password"

  local port
  PG_BIN="$bin"
  for port in $(seq 55432 55499); do
    ss -Htln "sport = :$port" | grep -q . && continue
    write_postgres_control "$port"
    if sh "$PG_DIR/server-control.sh" start >/dev/null 2>&1; then
      PG_PORT=$port
      break
    fi
  done
  if [ -z "${PG_PORT:-}" ]; then
    echo "PostgreSQL did not start:"; cat "$PG_DIR/server.log"; return 1
  fi
  echo "== PostgreSQL on 127.0.0.1:$PG_PORT (data in $PG_DIR)"

  mkdir -p "$PG_DIR/odbc"
  cat >"$PG_DIR/odbc/odbcinst.ini" <<INI
[SQL Server]
Description=PostgreSQL Unicode under the console's default driver name
Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so

[SQLite3]
Description=SQLite3
Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so

[FreeTDS]
Description=FreeTDS, a driver that reports a time-out as HYT00 as Microsoft's SQL Server drivers do
Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so
INI
  : >"$PG_DIR/odbc/odbc.ini"
  export ODBCSYSINI="$PG_DIR/odbc"
  export PGPORT="$PG_PORT"
  export PELORIN_TEST_PG_ADMIN_PASSWORD="$password"
  export PELORIN_TEST_PG_CONTROL="$PG_DIR/server-control.sh"
  # FreeTDS, which has no configuration file here, speaks SQL Server's protocol at SQL Server's port.
  export TDSVER=7.4 TDSPORT=1433
}

# The server's start and stop with this cluster's options and the given port.
write_postgres_control() {
  local runuser
  runuser="$(command -v runuser)"
  cat >"$PG_DIR/server-control.sh" <<SH
#!/bin/sh
# pg_ctl's own words go to a file: a caller's pipe held by the server would never reach its end.
exec >>"$PG_DIR/control.log" 2>&1
case "\$1" in
  # The server outlives its caller, so it keeps none of the caller's other open files: a lock held around the
  # test run (flock) would otherwise stay held by the server until it stops.
  start) bash -c 'for fd in /proc/\$\$/fd/*; do n=\${fd##*/}; [ "\$n" -gt 2 ] && { exec {n}>&-; } 2>/dev/null; done
                  exec "\$@"' close-inherited \\
           $runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \\
           -o "-p $1 -k $PG_DIR -c listen_addresses=127.0.0.1 -c log_connections=on -c fsync=off" start ;;
  stop) $runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w -t 60 stop ;;
  *) exit 2 ;;
esac
rc=\$?
if [ -n "\$2" ]; then echo \$rc >"\$2.part" && mv "\$2.part" "\$2"; fi
exit \$rc
SH
}

stop_test_postgres() {
  if [ -n "$PG_DIR" ] && [ -d "$PG_DIR/data" ]; then
    sh "$PG_DIR/server-control.sh" stop >/dev/null 2>&1 || true
  fi
  [ -n "$PG_DIR" ] && rm -rf "$PG_DIR"
  PG_DIR=""
}
