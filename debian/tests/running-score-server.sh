# The installed score server for a test, sourced by the tests: started on a free loopback port
# with a database of its own under AUTOPKGTEST_TMP, stopped when the test ends.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stop_score_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    # What the server saw, for whoever reads the test's artifacts.
    [ -z "${AUTOPKGTEST_ARTIFACTS:-}" ] || cp "$server_log" "$AUTOPKGTEST_ARTIFACTS/" || true
}

# Sets `server` to the server's base address and `server_log` to its standard error, where it
# writes a line per request.
start_score_server() {
    local folder=${AUTOPKGTEST_TMP:?}/score-server port=''
    mkdir -p "$folder"
    server_log=$folder/vintor-scores.log
    # Port 0: the server picks a free port and names it in its first line.
    vintor-scores --listen 127.0.0.1:0 --db "$folder/scores.db" >"$folder/listening" 2>"$server_log" &
    server_pid=$!
    trap stop_score_server EXIT
    for _ in $(seq 100); do
        port=$(sed -n 's/^vintor-scores listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$folder/listening")
        [ -n "$port" ] && break
        kill -0 "$server_pid" 2>/dev/null || { cat "$server_log" >&2; fail "vintor-scores did not start"; }
        sleep 0.1
    done
    [ -n "$port" ] || fail "vintor-scores named no port within 10 s"
    server=http://127.0.0.1:$port
}
