#!/usr/bin/env bash
# Load on vintor-scores over loopback with wrk: page reads a second and results stored a second,
# each with its 99th-percentile latency, then the rows in the database counted against the 200
# answers. Once on the default SQLite file, once on a PostgreSQL cluster of its own.
#   bench/server_load.sh [BUILD_FOLDER]     (default build/release; build vintor-scores there first)
# Goal on a 2-core machine: 5,000 page reads/s and 1,000 durably committed results/s.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
server=$build/vintor-scores
seconds=${SECONDS_EACH:-10}
connections=${CONNECTIONS:-64}
work=$(mktemp -d /tmp/vintor-scores-bench.XXXXXX)
server_pid=

stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=
    fi
}
cleanup() {
    stop_server
    tests/server/postgresql_cluster.sh stop "$work/postgresql" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# Plausible results: names of Latin letters and a Cyrillic one or two in Windows-1251, levels 1
# to 30, scores a player of that level might have.
cat >"$work/results.lua" <<'LUA'
local letters = {"a","b","c","d","e","k","m","o","r","s","t","v","x","%C8","%E3","%EE"}
stored, other = 0, 0
math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
request = function()
    local name = ""
    for i = 1, math.random(3, 12) do
        name = name .. letters[math.random(#letters)]
    end
    local level = math.random(1, 30)
    local score = math.random(0, level * 100)
    return wrk.format("GET", "/vintor3/vintorik3.php?name=" .. name .. "&score=" .. score ..
        "&level=" .. level)
end
response = function(status)
    if status == 200 then stored = stored + 1 else other = other + 1 end
end
local threads = {}
setup = function(thread) table.insert(threads, thread) end
done = function()
    local total, refused = 0, 0
    for _, thread in ipairs(threads) do
        total = total + thread:get("stored")
        refused = refused + thread:get("other")
    end
    io.write(string.format("answered 200: %d, other: %d\n", total, refused))
end
LUA

start_server() { # DATABASE
    "$server" --listen 127.0.0.1:0 --db "$1" --rate-limit 0 >"$work/server.out" 2>/dev/null &
    server_pid=$!
    until grep -q "listening on" "$work/server.out" 2>/dev/null; do
        kill -0 "$server_pid" || { echo "vintor-scores did not start" >&2; exit 1; }
        sleep 0.1
    done
    port=$(sed -E 's/.*listening on [^ ]*:([0-9]+),.*/\1/' "$work/server.out")
    base="http://127.0.0.1:$port/vintor3"
}

# wrk's summary reduced to requests/s and the 99th percentile.
summarise() { # LABEL WRK_OUTPUT
    local rate p99
    rate=$(awk '/Requests\/sec/ {print $2}' "$2")
    p99=$(awk '$1 == "99%" {print $2}' "$2")
    printf '  %-22s %10s/s   p99 %s\n' "$1" "$rate" "$p99"
}

run() { # LABEL DATABASE COUNT_COMMAND...
    local label=$1 database=$2
    shift 2
    echo "$label"
    start_server "$database"
    # A table worth showing before the page is read.
    wrk -t1 -c8 -d1s -s "$work/results.lua" "$base/vintorik3.php" >/dev/null
    wrk -t1 -c"$connections" -d"${seconds}s" --latency "$base/index.php" >"$work/page.txt"
    summarise "page reads" "$work/page.txt"
    local before
    before=$("$@")
    wrk -t1 -c"$connections" -d"${seconds}s" --latency -s "$work/results.lua" \
        "$base/vintorik3.php" >"$work/submit.txt"
    summarise "results stored" "$work/submit.txt"
    stop_server
    local answered rows
    answered=$(sed -nE 's/answered 200: ([0-9]+),.*/\1/p' "$work/submit.txt")
    rows=$(($("$@") - before))
    echo "  $(grep 'answered 200' "$work/submit.txt"); rows added: $rows"
    if [ "$rows" -lt "$answered" ]; then
        echo "  LOST: $((answered - rows)) results answered 200 are not in the database" >&2
        exit 1
    fi
}

sqlite_file=$work/scores.db
run "SQLite ($sqlite_file, WAL, synchronous=FULL)" "$sqlite_file" \
    sqlite3 "$sqlite_file" "SELECT COUNT(*) FROM results"

tests/server/postgresql_cluster.sh start "$work/postgresql" >/dev/null
address=$(cat "$work/postgresql/address")
run "PostgreSQL ($address)" "$address" psql -qtA "$address" -c "SELECT COUNT(*) FROM results"
