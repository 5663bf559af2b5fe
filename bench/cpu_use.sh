#!/usr/bin/env bash
# CPU use of the running game on its title screen: user + system time over a stretch of wall
# time, as a share of one core. Starts its own Xvfb screen when there is no display.
# Usage: bench/cpu_use.sh [program (build/release/vintor)] [seconds (10)]
set -euo pipefail

program="${1:-build/release/vintor}"
seconds="${2:-10}"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" "$seconds"
fi

ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT

# Start-up work is not the title screen; let it settle first.
sleep 2

# User plus system time of the process, in clock ticks (fields 14 and 15 of its stat line;
# everything after the command name's closing parenthesis starts at field 3).
cpu_ticks() {
    local line
    line=$(</proc/"$pid"/stat)
    awk '{ print $12 + $13 }' <<<"${line##*) }"
}

start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

awk -v ticks=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" \
    -v ns=$((end_ns - start_ns)) \
    'BEGIN { printf "CPU use on the title screen: %.1f%% of one core over %.1f s\n",
             100 * (ticks / hz) / (ns / 1e9), ns / 1e9 }'
