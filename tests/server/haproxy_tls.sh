#!/usr/bin/env bash
# A score server behind the packaged HAProxy configuration, which ends TLS with a certificate of
# a test authority made here: a result sent over HTTPS from 127.0.0.2 is stored, the server counts
# 127.0.0.2 (the PROXY header's client, not HAProxy's address), the result cookie is Secure, and
# plain HTTP is sent on to HTTPS. Skipped (77) without haproxy, curl or openssl.
#   tests/server/haproxy_tls.sh VINTOR_SCORES_PROGRAM
set -euo pipefail
cd "$(dirname "$0")/../.."

server=$1
for tool in haproxy curl openssl; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d /tmp/vintor-haproxy-tls.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    echo "--- server's log" >&2
    cat "$work/server.err" >&2 || true
    echo "--- HAProxy's log" >&2
    cat "$work/haproxy.log" >&2 || true
    exit 1
}

source tests/support/test_authority.sh
make_test_certificate "$work"

"$server" --listen 127.0.0.1:0 --db "$work/scores.sqlite" --trusted-proxy 127.0.0.1 \
    --access-log on >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
until grep -q "listening on" "$work/server.out" 2>/dev/null; do
    kill -0 "${pids[-1]}" 2>/dev/null || fail "vintor-scores did not start"
    sleep 0.1
done
backend=127.0.0.1:$(sed -E 's/.*listening on [^ ]*:([0-9]+),.*/\1/' "$work/server.out")

port_is_free() {
    ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
free_port() {
    local port=$((20000 + RANDOM % 20000))
    until port_is_free "$port"; do port=$((port + 1)); done
    echo "$port"
}
tls_port=$(free_port)
plain_port=$(free_port)
[ "$tls_port" != "$plain_port" ] || plain_port=$((tls_port + 1))
export VINTOR_SCORES_LISTEN=127.0.0.1:$tls_port VINTOR_SCORES_PLAIN_LISTEN=127.0.0.1:$plain_port
export VINTOR_SCORES_CERTIFICATE=$work/haproxy.pem
export VINTOR_SCORES_1=$backend VINTOR_SCORES_2=$backend VINTOR_SCORES_3=$backend
haproxy -f packaging/vintor-scores-haproxy.cfg -db >"$work/haproxy.log" 2>&1 &
pids+=($!)
until ! port_is_free "$tls_port" && ! port_is_free "$plain_port"; do
    kill -0 "${pids[-1]}" 2>/dev/null || fail "HAProxy did not start"
    sleep 0.1
done

# The client's own address differs from HAProxy's (127.0.0.1), so that the server's log shows
# whose address it counted.
name="tls$RANDOM"
status=$(curl -sS --cacert "$work/authority.pem" --interface 127.0.0.2 -D "$work/headers" \
    -o /dev/null -w '%{http_code}' \
    "https://localhost:$tls_port/vintor3/vintorik3.php?name=$name&score=50&level=1") ||
    fail "no answer over HTTPS"
[ "$status" = 200 ] || fail "the result was answered $status"
grep -qiE '^set-cookie: vintor_result=[^;]*;.*; Secure' "$work/headers" ||
    fail "the result cookie is not Secure: $(grep -i set-cookie "$work/headers")"
grep -q "^127.0.0.2 GET /vintor3/vintorik3.php?name=$name&" "$work/server.err" ||
    fail "the server did not count the client 127.0.0.2"
curl -sS --cacert "$work/authority.pem" "https://localhost:$tls_port/vintor3/index.php?verified=0" |
    grep -q ">$name<" || fail "$name is not on the table"

redirect=$(curl -sS -o /dev/null -w '%{http_code} %{redirect_url}' \
    "http://127.0.0.1:$plain_port/vintor3/index.php") || fail "no answer over plain HTTP"
[[ "$redirect" == "301 https://127.0.0.1"*"/vintor3/index.php" ]] ||
    fail "plain HTTP was answered \"$redirect\", not sent on to HTTPS"
echo "a result over HTTPS through HAProxy is stored for 127.0.0.2 with a Secure cookie;" \
    "plain HTTP is sent on to HTTPS"
