#!/usr/bin/env bash
# Three vintor-scores servers behind HAProxy (packaging/vintor-scores-haproxy.cfg, TLS with a
# certificate of a test authority made here) on one throw-away PostgreSQL cluster, all on
# loopback: wrk through HAProxy over HTTPS (results stored a second and
# page reads a second, with their 99th percentile), then the checks that every result answered
# with 200 became a row, and that a result sent through one server is marked as the sender's own
# on the next page from every server.
#   bench/server_cluster.sh [BUILD_FOLDER]     (default build/release; build vintor-scores there)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
server=$build/vintor-scores
seconds=${SECONDS_EACH:-10}
connections=${CONNECTIONS:-64}
work=$(mktemp -d /tmp/vintor-scores-cluster.XXXXXX)
source bench/server_common.sh
source tests/support/test_authority.sh
haproxy_pid=

cleanup() {
    stop_servers
    if [ -n "$haproxy_pid" ]; then
        kill "$haproxy_pid" 2>/dev/null || true
        wait "$haproxy_pid" 2>/dev/null || true
    fi
    tests/server/postgresql_cluster.sh stop "$work/postgresql" >/dev/null 2>&1 || true
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
write_results_script "$work/results.lua"

port_is_free() {
    ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

tests/server/postgresql_cluster.sh start "$work/postgresql" >/dev/null
address=$(cat "$work/postgresql/address")
count_rows() { psql -qtA "$address" -c "SELECT COUNT(*) FROM results"; }

servers=()
for index in 1 2 3; do
    start_server "$address" "$work/server$index.out" --trusted-proxy 127.0.0.1
    servers+=("127.0.0.1:$port")
    export "VINTOR_SCORES_$index=127.0.0.1:$port"
done
front=$((20000 + RANDOM % 20000))
until port_is_free "$front"; do front=$((front + 1)); done
plain=$((front + 1))
until port_is_free "$plain"; do plain=$((plain + 1)); done
export VINTOR_SCORES_LISTEN=127.0.0.1:$front VINTOR_SCORES_PLAIN_LISTEN=127.0.0.1:$plain
make_test_certificate "$work"
export VINTOR_SCORES_CERTIFICATE=$work/haproxy.pem
# The packaged config, with a line per request on standard error: the answers HAProxy made
# itself (502, 503) are counted from it.
sed 's/^global$/global\n    log stderr format raw local0/; s/^defaults$/defaults\n    log global\n    option httplog/' \
    packaging/vintor-scores-haproxy.cfg >"$work/haproxy.cfg"
haproxy -f "$work/haproxy.cfg" -db >"$work/haproxy.log" 2>&1 &
haproxy_pid=$!
until ! port_is_free "$front"; do
    kill -0 "$haproxy_pid" || { cat "$work/haproxy.log" >&2; exit 1; }
    sleep 0.1
done
front_base="https://127.0.0.1:$front"
base="$front_base/vintor3"
echo "3 servers (${servers[*]}) behind HAProxy on $VINTOR_SCORES_LISTEN, PostgreSQL $address"

wrk -t1 -c8 -d1s -s "$work/results.lua" "$base/vintorik3.php" >/dev/null
wrk -t1 -c"$connections" -d"${seconds}s" --latency "$base/index.php" >"$work/page.txt"
summarise "page reads" "$work/page.txt"
before=$(count_rows)
wrk -t1 -c"$connections" -d"${seconds}s" --latency -s "$work/results.lua" "$base/vintorik3.php" \
    >"$work/submit.txt"
summarise "results stored" "$work/submit.txt"
sleep 1
check_rows $(($(count_rows) - before))
# HAProxy's log: the status of each answer (field 11 of its HTTP format) and, past 2xx, the
# termination state that says which side ended it.
echo "  answers through HAProxy, not 2xx, by status and termination state:" \
    "$(awk '$11 ~ /^[0-9]+$/ && $11 !~ /^2/ {print $11, $15}' "$work/haproxy.log" | sort | uniq -c |
        tr '\n' ';')"

# One result sent through HAProxy, then the page from every server with the cookie it set.
name="cluster$RANDOM"
curl -sf --cacert "$work/authority.pem" -D "$work/headers" -o /dev/null \
    "$base/vintorik3.php?name=$name&score=99999&level=1000"
# The cookie is Secure, which a client keeps to HTTPS; it is handed to the servers' plain HTTP
# here by hand.
cookie=$(sed -nE 's/^[Ss]et-[Cc]ookie: (vintor_result=[^;]*);.*Secure.*/\1/p' "$work/headers")
[ -n "$cookie" ] || { echo "  the result cookie is missing or not Secure" >&2; exit 1; }
for one in "${servers[@]/#/http://}" "$front_base"; do
    page=$(curl -sf --cacert "$work/authority.pem" -b "$cookie" "$one/vintor3/index.php?verified=0")
    if ! grep -q "<tr class=\"yours\"[^>]*><td class=\"number\">[0-9]*</td><td>$name<span" \
        <<<"$page"; then
        echo "  $one does not mark $name as the sender's own" >&2
        exit 1
    fi
done
echo "  $name, sent through HAProxy, is marked as the sender's own by every server"
