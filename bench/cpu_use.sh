#!/usr/bin/env bash
# CPU use of the running game and of the X server that shows it, as a share of one core, and how
# often each of the game's threads wakes: over a stretch on the title screen with its music, on
# the title screen with the sound switched off, then over a stretch of play with balls on the
# field. Runs the game on an Xvfb screen of its own.
# At rest a thread's time goes almost all to waking up (the kernel's work, and a virtual
# machine's host's), not to the game's code: its share is its wake-ups times what one costs.
# The game decides the first; the machine and its load the second, which is why the shares of
# two runs of one build can differ by half, while the wake-ups hardly move.
# With CALLGRIND=1 the game runs under valgrind's callgrind instead, and each stretch gives the
# window thread's instructions per tick (in all, where a still screen does not tick): a count
# that the machine's load does not move, to weigh the game's own work per wake-up against what
# the wake-up itself costs.
# Usage: [CALLGRIND=1] bench/cpu_use.sh [program (build/release/vintor)] [seconds (10)]
set -euo pipefail

program="${1:-build/release/vintor}"
seconds="${2:-10}"
# The Start item of the title menu.
start_x=400
start_y=307
# The loudspeaker in the bottom-left corner.
speaker_x=45
speaker_y=580

display_number=$(( 90 + RANDOM % 100 ))
while [ -e "/tmp/.X11-unix/X$display_number" ]; do
    display_number=$(( display_number + 1 ))
done
Xvfb ":$display_number" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
x_server=$!
game=""
calls=""
cleanup() {
    # The game ends by the signal, so its wait fails; the X server must still go.
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null || true
    fi
    kill "$x_server" 2>/dev/null
    wait "$x_server" 2>/dev/null || true
    [ -z "$calls" ] || rm -rf "$calls"
}
trap cleanup EXIT
export DISPLAY=":$display_number"
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

launcher=()
if [ -n "${CALLGRIND:-}" ]; then
    if ! command -v valgrind >/dev/null; then
        echo "CALLGRIND=1 needs valgrind (apt-get install valgrind)" >&2
        exit 1
    fi
    calls=$(mktemp -d /tmp/vintor-calls.XXXXXX)
    launcher=(valgrind --tool=callgrind --separate-threads=yes --instr-atstart=no
              --callgrind-out-file="$calls/out")
fi
ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb "${launcher[@]}" "$program" 2>/dev/null &
game=$!
window=$(xdotool search --sync --name '^Vintor 3.0$' | head -n 1)

# User plus system time of a process, or of one of its threads when given its path under
# /proc, in clock ticks (fields 14 and 15 of its stat line; everything after the command name's
# closing parenthesis starts at field 3).
cpu_ticks() {
    local line
    line=$(<"$1"/stat)
    awk '{ print $12 + $13 }' <<<"${line##*) }"
}

# "<thread id> <thread name> <times scheduled> <nanoseconds on a CPU>" for each thread of the
# game, the window thread named so (schedstat's third field counts the times a thread got a CPU:
# its wake-ups, and the rare preemption; its first, the time it ran).
thread_runs() {
    local task name
    for task in /proc/"$game"/task/*; do
        name=$(tr ' ' _ <"$task"/comm)
        [ "${task##*/}" = "$game" ] && name=window
        printf '%s %s %s\n' "${task##*/}" "$name" "$(awk '{ print $3, $1 }' "$task"/schedstat)"
    done 2>/dev/null
}

# Prints the game's and the X server's share of one core over the next $seconds, how much of
# the game's is its window thread (the rest is mostly the sound mixer), and each thread's
# wake-ups a second with the CPU time of one, summed by thread name. A thread that ended in
# between is left out, and one that began counts from its start.
measure() {
    local what="$1"
    local game_start window_start x_start start_ns game_end window_end x_end end_ns
    local runs_start runs_end
    runs_start=$(thread_runs)
    game_start=$(cpu_ticks "/proc/$game")
    window_start=$(cpu_ticks "/proc/$game/task/$game")
    x_start=$(cpu_ticks "/proc/$x_server")
    start_ns=$(date +%s%N)
    sleep "$seconds"
    game_end=$(cpu_ticks "/proc/$game")
    window_end=$(cpu_ticks "/proc/$game/task/$game")
    x_end=$(cpu_ticks "/proc/$x_server")
    end_ns=$(date +%s%N)
    runs_end=$(thread_runs)
    awk -v what="$what" -v game=$((game_end - game_start)) \
        -v window=$((window_end - window_start)) -v x=$((x_end - x_start)) \
        -v hz="$(getconf CLK_TCK)" -v ns=$((end_ns - start_ns)) \
        'BEGIN { s = ns / 1e9; g = 100 * game / hz / s; w = 100 * window / hz / s
                 x = 100 * x / hz / s
                 printf "%-13s game %4.1f%% (window thread %4.1f%%) + X server %4.1f%% = %4.1f%% of one core over %.1f s\n",
                        what ":", g, w, x, g + x, s }'
    awk -v ns=$((end_ns - start_ns)) '
        NR == FNR { before[$1] = $3; ran_before[$1] = $4; next }
        { runs[$2] += $3 - before[$1]; ran[$2] += $4 - ran_before[$1] }
        END { line = "  wake-ups a second (CPU microseconds each):"
              for (name in runs) {
                  line = line sprintf(" %s %.0f", name, runs[name] * 1e9 / ns)
                  if (runs[name] > 0) line = line sprintf(" (%.0f)", ran[name] / runs[name] / 1e3)
              }
              print line }' <(printf '%s\n' "$runs_start") <(printf '%s\n' "$runs_end")
}

# The window thread's instructions over the next $seconds, from callgrind's dump of the first
# thread, and the ticks among them (calls of the ticker's alarm).
count_calls() {
    local what="$1" dump alarm
    touch "$calls/started"
    callgrind_control --zero "$game" >/dev/null 2>&1
    callgrind_control --instr=on "$game" >/dev/null 2>&1
    sleep "$seconds"
    callgrind_control --instr=off "$game" >/dev/null 2>&1
    callgrind_control --dump="$what" "$game" >/dev/null 2>&1
    dump=$(find "$calls" -name "out.*-01" -newer "$calls/started" | head -n 1)
    # Callgrind names a function once and then by its number.
    alarm=$(sed -nE 's/^c?fn=\(([0-9]+)\) vintor::FrameTicker::onAlarm\(\)$/\1/p' "$dump" | head -n 1)
    awk -v what="$what" -v alarm="cfn=($alarm)" '
        /^events:/ { for (i = 2; i <= NF; ++i) column[$i] = i }
        /^totals:/ { instructions = $column["Ir"] }
        /^cfn=/ { called = index($0, alarm) == 1 }
        /^calls=/ && called { split($0, count, /[= ]/); ticks += count[2]; called = 0 }
        END { if (ticks > 0) {
                  printf "%-13s window thread: %d ticks, %.0f instructions a tick\n",
                         what ":", ticks, instructions / ticks
              } else {
                  # A still screen does not tick.
                  printf "%-13s window thread: no ticks, %.0f instructions\n", what ":",
                         instructions
              } }' "$dump"
}

if [ -n "$calls" ]; then
    measure() { count_calls "$@"; }
fi

# Start-up work is not the title screen; let it settle first.
sleep 2
measure "title screen"

xdotool mousemove --window "$window" "$speaker_x" "$speaker_y" click 1
# The switch's own click plays out first.
sleep 1
measure "sound off"
xdotool mousemove --window "$window" "$speaker_x" "$speaker_y" click 1

xdotool mousemove --window "$window" "$start_x" "$start_y" click 1
# The first balls come a second or two into the game.
sleep 3
measure "play"
