#!/usr/bin/env bash
# Load on vintor-scores over loopback with wrk: page reads a second and results stored a second,
# each with its 99th-percentile latency, then the rows in the database counted against the 200
# answers. Once on the default SQLite file, once on a PostgreSQL cluster of its own, and once more
# with that cluster stopped for ten seconds. On each database, records of games handed in and
# verified a second, alone and while page reads and then submissions go on.
#   bench/server_load.sh [BUILD_FOLDER]     (default build/release; build vintor-scores and
#                                            bench_server_uploads there first)
# Goal on a 2-core machine: 5,000 page reads/s and 1,000 durably committed results/s, as many
# with records being verified. Before that, on each database, pairs against nginx (when it is
# installed), alternated so that a busy machine slows both alike: the page against nginx serving
# the same page as a file, and stored results against nginx answering the same requests with a
# fixed 200; PAIRS_ONLY=1 runs the pairs alone.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
server=$build/vintor-scores
uploads=$build/bench/bench_server_uploads
uploaders=${UPLOADERS:-4}
seconds=${SECONDS_EACH:-10}
connections=${CONNECTIONS:-64}
work=$(mktemp -d /tmp/vintor-scores-bench.XXXXXX)
source bench/server_common.sh

pairs=${PAIRS:-3}
pair_seconds=${PAIR_SECONDS:-5}

cleanup() {
    stop_servers
    stop_nginx
    tests/server/postgresql_cluster.sh signal "$work/postgresql" CONT >/dev/null 2>&1 || true
    tests/server/postgresql_cluster.sh stop "$work/postgresql" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
write_results_script "$work/results.lua"

run() { # LABEL DATABASE COUNT_COMMAND...
    local label=$1 database=$2
    shift 2
    echo "$label"
    start_server "$database" "$work/server.out"
    base="http://127.0.0.1:$port/vintor3"
    # A table worth showing before the page is read.
    wrk -t1 -c8 -d1s -s "$work/results.lua" "$base/vintorik3.php" >/dev/null
    wrk -t1 -c"$connections" -d"${seconds}s" --latency "$base/index.php" >"$work/page.txt"
    summarise "page reads" "$work/page.txt"
    local before
    before=$("$@")
    wrk -t1 -c"$connections" -d"${seconds}s" --latency -s "$work/results.lua" \
        "$base/vintorik3.php" >"$work/submit.txt"
    summarise "results stored" "$work/submit.txt"
    stop_servers
    check_rows $(($("$@") - before))
}

# Records handed in by $uploaders clients, for results they stored before: verified a second
# alone, then beside page reads, then beside submissions.
run_records() { # LABEL DATABASE
    echo "$1, records handed in by $uploaders clients"
    start_server "$2" "$work/server.out"
    base="http://127.0.0.1:$port/vintor3"
    wrk -t1 -c8 -d1s -s "$work/results.lua" "$base/vintorik3.php" >/dev/null
    "$uploads" "$port" "$seconds" "$uploaders" 2>/dev/null
    hand_in_beside "page reads meanwhile" "$base/index.php"
    hand_in_beside "results stored meanwhile" -s "$work/results.lua" "$base/vintorik3.php"
    stop_servers
}

# Records handed in while wrk runs with ARGUMENTS, from the moment the records' results are in.
hand_in_beside() { # LABEL WRK_ARGUMENTS...
    local label=$1
    shift
    "$uploads" "$port" "$seconds" "$uploaders" >"$work/records.txt" 2>"$work/records.err" &
    local uploading=$!
    until grep -q ready "$work/records.err"; do
        kill -0 "$uploading" 2>/dev/null || break
        sleep 0.1
    done
    wrk -t1 -c"$connections" -d"${seconds}s" --latency "$@" >"$work/wrk.txt"
    wait "$uploading"
    summarise "$label" "$work/wrk.txt"
    cat "$work/records.txt"
}

# Page reads and submissions at once while every process of the PostgreSQL cluster is stopped
# for $stopped seconds: how long the answers take, and whether any was left without one.
stopped=${STOPPED_SECONDS:-10}
run_stopped() { # DATABASE COUNT_COMMAND...
    local database=$1
    shift
    echo "PostgreSQL stopped (SIGSTOP) for ${stopped}s, page reads and submissions at once"
    start_server "$database" "$work/server.out"
    base="http://127.0.0.1:$port/vintor3"
    wrk -t1 -c8 -d1s -s "$work/results.lua" "$base/vintorik3.php" >/dev/null
    wrk -t1 -c8 -d1s "$base/index.php" >/dev/null
    local before
    before=$("$@")
    tests/server/postgresql_cluster.sh signal "$work/postgresql" STOP
    # Half the connections each: one client address gets no more than 64 places.
    wrk -t1 -c$((connections / 2)) -d"${stopped}s" --timeout 5s --latency "$base/index.php" \
        >"$work/page.txt" &
    local pages=$!
    wrk -t1 -c$((connections / 2)) -d"${stopped}s" --timeout 5s --latency -s "$work/results.lua" \
        "$base/vintorik3.php" >"$work/submit.txt"
    wait "$pages"
    tests/server/postgresql_cluster.sh signal "$work/postgresql" CONT
    summarise "page reads" "$work/page.txt"
    summarise "submissions" "$work/submit.txt"
    stop_servers
    check_rows $(($("$@") - before)) submissions
}

# Ours against nginx, page reads and then stored results, each pair alternated; the rows counted
# against every 200 of ours, as in run.
run_pairs() { # LABEL DATABASE COUNT_COMMAND...
    local label=$1 database=$2
    shift 2
    if ! command -v nginx >/dev/null; then
        echo "$label: no nginx installed, no pairs"
        return
    fi
    echo "$label, pairs against nginx ($pairs of ${pair_seconds}s each, $connections connections)"
    start_server "$database" "$work/server.out" --access-log off
    base="http://127.0.0.1:$port/vintor3"
    wrk -t1 -c8 -d1s -s "$work/results.lua" "$base/vintorik3.php" >/dev/null
    curl -sf -o "$work/page.html" "$base/index.php"
    start_nginx "$work/page.html"
    local yardstick="http://127.0.0.1:$nginx_port/vintor3"
    pairs_against_nginx "page reads" "$base/index.php" "$yardstick/index.php"
    local before
    before=$("$@")
    pairs_against_nginx "results / fixed 200" "$base/vintorik3.php" "$yardstick/vintorik3.php" \
        -s "$work/results.lua"
    stop_servers
    stop_nginx
    echo "  rows added during the pairs: $(($("$@") - before))"
}

sqlite_file=$work/scores.db
count_sqlite=(sqlite3 "$sqlite_file" "SELECT COUNT(*) FROM results")
run_pairs "SQLite" "$sqlite_file" "${count_sqlite[@]}"
if [ -z "${PAIRS_ONLY:-}" ]; then
    run "SQLite ($sqlite_file, WAL, synchronous=FULL)" "$sqlite_file" "${count_sqlite[@]}"
    run_records "SQLite" "$sqlite_file"
fi

tests/server/postgresql_cluster.sh start "$work/postgresql" >/dev/null
address=$(cat "$work/postgresql/address")
count_postgresql=(psql -qtA "$address" -c "SELECT COUNT(*) FROM results")
run_pairs "PostgreSQL" "$address" "${count_postgresql[@]}"
if [ -z "${PAIRS_ONLY:-}" ]; then
    run "PostgreSQL ($address)" "$address" "${count_postgresql[@]}"
    run_records "PostgreSQL" "$address"
    run_stopped "$address" "${count_postgresql[@]}"
fi
