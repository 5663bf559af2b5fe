#!/usr/bin/env bash
# The frame benchmarks' multiples of one frame-sized memcpy, as the median and range over several
# runs on one CPU. On a shared machine one run says little: the drawing is compute and the copy
# is bandwidth, so neighbours move the two apart. Several builds given are run in turn, round by
# round, so that they share the machine's moods alike.
# Usage: bench/frame_ratios.sh cpu rounds bench_frame [another bench_frame ...]
# e.g.   bench/frame_ratios.sh 0 5 build/release/bench/bench_frame /tmp/old/bench/bench_frame
set -euo pipefail

cpu="$1"
rounds="$2"
shift 2
# The whole tick and the keyed pictures, next to the copy they are divided by; the pictures' row
# was named BM_ClearBackgroundBalls in older builds.
filter='BM_CopySurface|BM_WholeTick|BackgroundBalls'
results=$(mktemp)
trap 'rm -f "$results"' EXIT

for round in $(seq "$rounds"); do
    for program in "$@"; do
        # The ratio lines read "<name>_median <real> <cpu>"; the build's path goes in front.
        taskset -c "$cpu" "$program" --benchmark_filter="$filter" \
            --benchmark_enable_random_interleaving=true --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true 2>/dev/null |
            awk -v program="$program" '/_median +[0-9.]+ +[0-9.]+$/ { print program, $1, $2 }' \
                >>"$results"
    done
    echo "round $round of $rounds done" >&2
done

echo "cpu $cpu, $rounds rounds: median (lowest-highest) of each run's median real-time ratio"
sort -k1,1 -k2,2 -k3,3n "$results" | awk '
    function report() {
        if (count == 0) return
        middle = (count % 2) ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
        printf "%-44s %-32s %5.2f (%.2f-%.2f)\n", key1, key2, middle, values[1], values[count]
    }
    $1 != key1 || $2 != key2 { report(); key1 = $1; key2 = $2; count = 0 }
    { values[++count] = $3 }
    END { report() }'
