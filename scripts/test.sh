#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every test: the default build, then
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then the web build and its tests in
# headless Chromium, then each fuzzer for 60 s.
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
# The web build: the site built for WebAssembly and its tests in headless Chromium.
echo "== web build"
AMPACITY_WEB_JOBS="$jobs" ./scripts/web.sh --build-only
echo "== web tests"
node tests/web/run.mjs build/web/site
# Then the libFuzzer targets, each for 60 s on a copy of its corpus, side by side.
echo "== fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_settings fuzz_number
pids=()
for target in settings number; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$target/." "$work/"
  echo "== fuzz_$target (60 s)"
  build/fuzz/fuzz/fuzz_$target -max_total_time=60 -artifact_prefix=build/fuzz/ "$work" >"$work.log" 2>&1 &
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
