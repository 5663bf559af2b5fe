# Shared by the score server's load scripts (sourced, not run): wrk's request scripts, starting
# and stopping servers, and wrk's summary. Expects $work (a scratch folder) and $server (the
# vintor-scores program).

server_pids=()

# Plausible results: names of Latin letters and a Cyrillic one or two in Windows-1251, levels 1
# to 30, scores a player of that level might have.
write_results_script() { # FILE
    cat >"$1" <<'LUA'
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
}

# Starts a server on a free loopback port, with any further OPTIONS; sets $port to it.
start_server() { # DATABASE LOG [OPTIONS...]
    "$server" --listen 127.0.0.1:0 --db "$1" --rate-limit 0 "${@:3}" >"$2" 2>"${2%.out}.err" &
    server_pids+=($!)
    until grep -q "listening on" "$2" 2>/dev/null; do
        kill -0 "${server_pids[-1]}" || { echo "vintor-scores did not start" >&2; exit 1; }
        sleep 0.1
    done
    port=$(sed -E 's/.*listening on [^ ]*:([0-9]+),.*/\1/' "$2")
}

stop_servers() {
    local pid
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    server_pids=()
}

# wrk's summary reduced to requests/s, the 99th percentile and requests left without an answer.
summarise() { # LABEL WRK_OUTPUT
    local rate p99 timeouts
    rate=$(awk '/Requests\/sec/ {print $2}' "$2")
    p99=$(awk '$1 == "99%" {print $2}' "$2")
    timeouts=$(sed -nE 's/.*timeout ([0-9]+).*/\1/p' "$2")
    printf '  %-22s %10s/s   p99 %s   timed out %s\n' "$1" "$rate" "$p99" "${timeouts:-0}"
}

# Says how many of the submissions in $work/submit.txt were answered 200 and how many rows the
# table gained; fails when fewer rows were added than results answered with 200.
check_rows() { # ROWS_ADDED [LABEL]
    local answered
    answered=$(sed -nE 's/answered 200: ([0-9]+),.*/\1/p' "$work/submit.txt")
    echo "  ${2:+$2 }$(grep 'answered 200' "$work/submit.txt"); rows added: $1"
    if [ "$1" -lt "$answered" ]; then
        echo "  LOST: $((answered - $1)) results answered 200 are not in the database" >&2
        exit 1
    fi
}

# nginx on a free loopback port (its port in $nginx_port), the yardstick of the pairs: it serves
# FILE at /vintor3/index.php as a static file, and answers /vintor3/vintorik3.php with a fixed 200.
nginx_pid=
start_nginx() { # FILE
    local folder=$work/nginx
    mkdir -p "$folder"
    nginx_port=$((20000 + RANDOM % 20000))
    until ! (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null; do
        nginx_port=$((nginx_port + 1))
    done
    cat >"$folder/nginx.conf" <<NGINX
worker_processes auto;
daemon off;
pid $folder/nginx.pid;
error_log $folder/error.log;
$( [ "$(id -u)" -eq 0 ] && echo "user root;")
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $folder;
    proxy_temp_path $folder;
    fastcgi_temp_path $folder;
    uwsgi_temp_path $folder;
    scgi_temp_path $folder;
    server {
        listen 127.0.0.1:$nginx_port;
        location = /vintor3/index.php {
            default_type "text/html; charset=utf-8";
            add_header Cache-Control no-store;
            alias $1;
        }
        location = /vintor3/vintorik3.php { return 200 "OK\n"; }
    }
}
NGINX
    nginx -c "$folder/nginx.conf" &
    nginx_pid=$!
    until (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null; do
        kill -0 "$nginx_pid" || { cat "$folder/error.log" >&2; exit 1; }
        sleep 0.1
    done
}

stop_nginx() {
    if [ -n "$nginx_pid" ]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
        nginx_pid=
    fi
}

# Requests a second of one wrk run.
rate_of() { # WRK_ARGUMENTS...
    wrk -t1 -c"$connections" -d"${pair_seconds}s" "$@" | awk '/Requests\/sec/ {print $2}'
}

# Runs of ours and of nginx, alternated, $pairs times: both rates and ours as a share of nginx's.
pairs_against_nginx() { # LABEL OUR_URL NGINX_URL [WRK_ARGUMENTS...]
    local label=$1 ours=$2 theirs=$3 pair ourRate theirRate
    shift 3
    for pair in $(seq "$pairs"); do
        ourRate=$(rate_of "$@" "$ours")
        theirRate=$(rate_of "$@" "$theirs")
        printf '  %-22s ours %10s/s   nginx %10s/s   ratio %s\n' "$label" "$ourRate" "$theirRate" \
            "$(awk -v a="$ourRate" -v b="$theirRate" 'BEGIN {printf "%.2f", a / b}')"
    done
}
