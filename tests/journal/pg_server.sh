#!/usr/bin/env bash
# A scratch PostgreSQL server for the journal's tests: a cluster in a folder of
# its own, reached only by a Unix socket in that folder (no TCP), run by an
# unprivileged user since initdb and postgres refuse root.
#
#   pg_server.sh start [FOLDER]   makes the cluster when the folder has none, starts
#                                 it, and prints the folder (the socket's directory)
#   pg_server.sh stop FOLDER      stops it (fast: open sessions are ended)
#   pg_server.sh kill FOLDER      stops it at once, as a crash would
#   pg_server.sh remove FOLDER    stops it and removes the folder
#
# The superuser is "ovarel_admin", trusted on the socket; every other role
# must give its password (scram-sha-256), so a wrong password is refused as in
# a shop. The folder path stays short: a socket path must fit in 107 bytes.
set -euo pipefail

pg_bin() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$dir" ] || { echo "pg_server.sh: PostgreSQL is not installed (package postgresql)" >&2; exit 1; }
  echo "$dir"
}

# The unprivileged user that runs the server: the package's own "postgres"
# when it exists, else "nobody".
server_user() {
  if id postgres >/dev/null 2>&1; then echo postgres; else echo nobody; fi
}

as_server() {
  local user
  user=$(server_user)
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$@")
  else
    (cd / && "$@")
  fi
}

start() {
  local folder=${1:-}
  local bin
  bin=$(pg_bin)
  if [ -z "$folder" ]; then
    folder=$(mktemp -d /tmp/ovpg.XXXXXX)
  fi
  mkdir -p "$folder"
  if [ "$(id -u)" -eq 0 ]; then
    chown "$(server_user):" "$folder"
  fi
  chmod 700 "$folder"
  if [ ! -f "$folder/data/PG_VERSION" ]; then
    as_server "$bin/initdb" --no-sync -D "$folder/data" -U ovarel_admin -E UTF8 \
      --locale=C.UTF-8 --auth-local=scram-sha-256 >"$folder/initdb.log" 2>&1 || {
      cat "$folder/initdb.log" >&2
      exit 1
    }
    # The superuser alone is trusted; the first matching line wins.
    as_server sh -c "{ echo 'local all ovarel_admin trust'; cat '$folder/data/pg_hba.conf'; } \
      > '$folder/data/pg_hba.new' && mv '$folder/data/pg_hba.new' '$folder/data/pg_hba.conf'"
  fi
  as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c max_connections=60" \
    start >/dev/null || {
    cat "$folder/server.log" >&2
    exit 1
  }
  echo "$folder"
}

stop() {
  local folder=$1 mode=${2:-fast}
  [ -f "$folder/data/postmaster.pid" ] || return 0
  as_server "$(pg_bin)/pg_ctl" -D "$folder/data" -m "$mode" -w -t 30 stop >/dev/null || true
}

case "${1:-}" in
  start) start "${2:-}" ;;
  stop) stop "$2" fast ;;
  kill) stop "$2" immediate ;;
  remove)
    stop "$2" immediate
    case "$2" in /tmp/ovpg.*) rm -rf "$2" ;; *) echo "pg_server.sh: not removing $2" >&2 ;; esac
    ;;
  *)
    echo "usage: pg_server.sh start [FOLDER] | stop FOLDER | kill FOLDER | remove FOLDER" >&2
    exit 2
    ;;
esac
