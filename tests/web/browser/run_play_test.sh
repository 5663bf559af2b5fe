#!/usr/bin/env bash
# The browser game in headless Chromium (the system's), served by vintor-scores. Skips (77)
# when the web build has not laid the page out. playwright-core comes from the score page
# test's lock file, installed into WORK_FOLDER, outside the sources (never a browser).
#   run_play_test.sh VINTOR_SCORES_BINARY PLAY_FOLDER WORK_FOLDER SCREENSHOT.png
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="$1"
play="$2"
work="$3"
screenshot="$4"
if [ ! -f "$play/index.html" ]; then
    echo "no web build in $play (cmake --preset web && cmake --build build/web): skipped"
    exit 77
fi
mkdir -p "$work"
lock="$here/../../server/browser"
if ! cmp -s "$lock/package-lock.json" "$work/package-lock.json" ||
        [ ! -d "$work/node_modules/playwright-core" ]; then
    cp "$lock/package.json" "$lock/package-lock.json" "$work/"
    (cd "$work" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
# Run from the work folder, where node finds playwright-core.
cp "$here/play_test.mjs" "$lock/vintor_scores_process.mjs" "$work/"
exec node "$work/play_test.mjs" "$server" "$play" "$screenshot"
