#!/usr/bin/env bash
# Installs what the project needs, builds the default configuration and runs the app in a window.
# Any arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/ampacity "$@"
