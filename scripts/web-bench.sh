#!/usr/bin/env bash
# The web build's benchmark: builds the site (scripts/web.sh --build-only), then prints its
# sizes, the first frame from navigation and the page's own frame work through the list slide
# and the keypad rising on the 390x844@3 phone profile, at the normal CPU and slowed 4x.
#
#   scripts/web-bench.sh [--runs N]      (default 5 runs of each)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web.sh --build-only >/dev/null
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); $(chromium --version 2>/dev/null | head -1)"
exec node tests/web/bench.mjs build/web/site "$@"
