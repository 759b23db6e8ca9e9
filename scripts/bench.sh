#!/usr/bin/env bash
# Builds the release tree and prints the benchmark figures, one line each: start-up against
# the bare SDL2 floor, idle cost in a real window (under Xvfb), CPU time per animation frame
# and peak memory through a calculation. Arguments pick parts: startup idle animation memory.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target ampacity bench_floor ampacity_bench >/dev/null
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) threads, load $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x1024x24" build/default/bench/ampacity_bench "$@"
