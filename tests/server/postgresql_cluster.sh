#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster on a free loopback port for the server tests.
#   postgresql_cluster.sh start FOLDER   writes the cluster's address to FOLDER/address
#   postgresql_cluster.sh stop FOLDER
#   postgresql_cluster.sh signal FOLDER STOP|CONT   freezes or thaws every process of the cluster
# PostgreSQL refuses to run as root, so as root the cluster belongs to the postgres user.
set -euo pipefail

action=$1
folder=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(runuser -u postgres --)
fi

port_is_free() {
    ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$action" in
start)
    "$0" stop "$folder" || true
    mkdir -p "$folder"
    # The data lives in /tmp, where the postgres user can reach it whoever built the tests.
    data=$(mktemp -d /tmp/vintor-scores-postgresql.XXXXXX)
    echo "$data" >"$folder/data"
    chmod 700 "$data"
    [ ${#as_owner[@]} -eq 0 ] || chown postgres "$data"
    port=$((20000 + RANDOM % 20000))
    until port_is_free "$port"; do port=$((port + 1)); done
    "${as_owner[@]}" "$bin/initdb" -D "$data/cluster" -U postgres --auth=trust -E UTF8 \
        --no-sync >"$folder/initdb.log"
    "${as_owner[@]}" "$bin/pg_ctl" -D "$data/cluster" -l "$data/server.log" -w \
        -o "-h 127.0.0.1 -p $port -k $data" start >/dev/null
    echo "postgresql://postgres@127.0.0.1:$port/postgres" >"$folder/address"
    echo "PostgreSQL on 127.0.0.1:$port"
    ;;
stop)
    [ -f "$folder/data" ] || exit 0
    data=$(cat "$folder/data")
    if [ -d "$data/cluster" ]; then
        "${as_owner[@]}" "$bin/pg_ctl" -D "$data/cluster" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$data" "$folder/data" "$folder/address"
    ;;
signal)
    data=$(cat "$folder/data")
    main=$(head -n 1 "$data/cluster/postmaster.pid")
    # The server process and every backend it started, by their ids.
    kill -s "$3" "$main" $(pgrep -P "$main")
    ;;
*)
    echo "usage: $0 start|stop FOLDER, or $0 signal FOLDER STOP|CONT" >&2
    exit 2
    ;;
esac
