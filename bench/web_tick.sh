#!/usr/bin/env bash
# The rules' late-game tick in WebAssembly under Node against the same program built natively,
# one after the other on this machine, and the ratio of the two. Builds both first: the native
# one with the release preset, the WebAssembly one with the web preset.
# Usage: bench/web_tick.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's emscripten finds acorn, which its optimiser needs, here.
export NODE_PATH=/usr/share/nodejs
for preset in release web; do
    [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" --target bench_web_tick -j2 >/dev/null
done

# The microseconds a tick from the program's one line of output.
microseconds() { sed -n 's/^late-game tick: \([0-9.]*\) us.*/\1/p'; }

native=$(build/release/bench/web_tick/bench_web_tick | microseconds)
# Node's own fetch cannot load the .wasm by its file path, which this emscripten's loader tries
# first; without it the loader reads the file.
wasm=$(node --no-experimental-fetch build/web/bench/web_tick/bench_web_tick.js | microseconds)
echo "native:      $native us a tick"
echo "WebAssembly: $wasm us a tick"
awk -v wasm="$wasm" -v native="$native" 'BEGIN { printf "ratio:       %.2f\n", wasm / native }'
