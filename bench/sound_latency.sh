#!/usr/bin/env bash
# Click-to-first-sample latency of the sound output: OpenAL Soft's defaults against the
# alsoft.conf shipped beside the game, both on the library's wave back end (which mixes in
# real time into a file, like a sound card). From the repository root, after a release build:
#     bench/sound_latency.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/release/bench/bench_sound_latency
[ -x "$bench" ] || { echo "build the release preset first ($bench is missing)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[wave]\nfile = /dev/null\n' > "$work/defaults.conf"
{ cat packaging/alsoft.conf; printf '[wave]\nfile = /dev/null\n'; } > "$work/shipped.conf"

for setting in defaults shipped; do
    ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/$setting.conf" "$bench" \
        --benchmark_filter=deviceLatency --benchmark_format=json 2>/dev/null |
        awk -v setting="$setting" -F'[":,]+' '
            / "(period_ms|queued_ms|worst_start_to_sound_ms)":/ { value[$2] = $3 }
            END { printf "%-9s period %5.1f ms + queued %5.1f ms = worst click to sound %5.1f ms\n",
                         setting, value["period_ms"], value["queued_ms"], value["worst_start_to_sound_ms"] }'
done
