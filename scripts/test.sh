#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every test: the default build, then
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then the raster and its exact
# tests built for ARM64 (run under qemu-user) and for WebAssembly (run under node), then the
# web build and its tests in headless Chromium, then each fuzzer for 60 s.
# Run as root, the store's permission tests also run as the user nobody (the ctest test
# store.as_unprivileged_user), so that neither side of them is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset"
done
# The raster on ARM64 (cross compiled, run under qemu-user): its recorded pixels must be the
# same bits as on x86.
echo "== arm64 raster build and tests (qemu-user)"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$jobs"
ctest --preset arm64
# And on WebAssembly (emscripten, SIMD128), run under node.
echo "== wasm raster build and tests (node)"
cmake --preset raster-wasm >/dev/null
cmake --build --preset raster-wasm -j "$jobs"
ctest --preset raster-wasm
# The web build: the site built for WebAssembly and its tests in headless Chromium.
echo "== web build"
AMPACITY_WEB_JOBS="$jobs" ./scripts/web.sh --build-only
echo "== web tests"
node tests/web/run.mjs build/web/site
# Then the libFuzzer targets, each for 60 s on a copy of its corpus, side by side.
echo "== fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_settings fuzz_number
# Inputs may be large: the settings file is read up to 1 MiB (and a record nested 60,000 deep,
# one of the seeds, is 120 KB), so the settings fuzzer goes past that limit.
declare -A max_len=([settings]=1100000 [number]=65536)
pids=()
for target in settings number; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$target/." "$work/"
  echo "== fuzz_$target (60 s, inputs up to ${max_len[$target]} bytes)"
  build/fuzz/fuzz/fuzz_$target -max_total_time=60 -max_len="${max_len[$target]}" -artifact_prefix=build/fuzz/ \
    "$work" >"$work.log" 2>&1 &
  pids+=("$!:$target:$work")
done
status=0
for entry in "${pids[@]}"; do
  IFS=: read -r pid target work <<<"$entry"
  if wait "$pid"; then
    echo "fuzz_$target: $(grep -E '^Done' "$work.log")"
  else
    echo "fuzz_$target FAILED:"
    tail -40 "$work.log"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
