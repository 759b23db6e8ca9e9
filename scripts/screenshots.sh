#!/usr/bin/env bash
# Rebuilds the default configuration and refreshes the screenshots under docs/ from the app's
# headless UI tests (the tests write their frames into $AMPACITY_DOCS_DIR) and the widget
# gallery's pages from the app's --gallery modes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
AMPACITY_DOCS_DIR="$PWD/docs" ctest --preset default -L app >/dev/null
# The widget gallery's two pages, headless.
build/default/ampacity --gallery --screenshot docs/gallery-2x3.png --device 2x3
build/default/ampacity --gallery --screenshot docs/gallery-9x16.png --device 9x16
build/default/ampacity --gallery-dialogs --screenshot docs/gallery-dialogs-2x3.png --device 2x3
echo "screenshots written under docs/"
