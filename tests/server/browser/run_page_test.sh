#!/usr/bin/env bash
# Installs playwright-core from the lock file when it is missing (never a browser: the test
# uses the system's Chromium), then runs the browser test of the high-score page.
#   run_page_test.sh VINTOR_SCORES_BINARY SCREENSHOT.png
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
exec node page_test.mjs "$@"
