#!/usr/bin/env bash
# Rebuilds the default configuration and refreshes the screenshots under docs/ from the app's
# headless UI tests (the tests write their frames into $AMPACITY_DOCS_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
AMPACITY_DOCS_DIR="$PWD/docs" ctest --preset default -L app >/dev/null
echo "screenshots written under docs/"
