#!/usr/bin/env bash
# Installs what the project needs, builds the default configuration and runs the app's main job.
# Any arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if [ -x build/default/ampacity ]; then
  exec build/default/ampacity "$@"
else
  exec build/default/ampacity-size --material copper --rating 75 --current 42 --ambient 95 "$@"
fi
