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
    printf '%-9s ' "$setting"
    ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/$setting.conf" "$bench" \
        --benchmark_filter=deviceLatency --benchmark_format=json 2>/dev/null |
        sed -n 's/.*"\(period_ms\|queued_ms\|worst_start_to_sound_ms\)": \([0-9.e+-]*\).*/\1=\2/p' |
        tr '\n' ' '
    echo
done
