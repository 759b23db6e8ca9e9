#!/usr/bin/env bash
# The long monkey: 1,000,000 events (or the number given) over the three screen shapes, split
# into twelve seeded runs side by side on the release build. Prints each run's summary and,
# for a failure, the seed, event number and replay line; exits non-zero on any failure.
# DRAWN=1 runs the monkey that draws every frame and compares each partly redrawn frame with
# the whole one instead (about 30 events a second per run; give it some 24000 events).
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-1000000}
parallel=${JOBS:-$(nproc)}
# BUILD_DIR: an already configured build tree to use instead of the default preset's.
if [ -n "${BUILD_DIR:-}" ]; then
  cmake --build "$BUILD_DIR" --target reliability_monkey >/dev/null
else
  cmake --preset default >/dev/null
  cmake --build --preset default --target reliability_monkey >/dev/null
fi
bin=${BUILD_DIR:-build/default}/tests/reliability/reliability_monkey
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
runs=12
per=$(( (total + runs - 1) / runs ))
screens=(2x3 9x16 3x4)
suite=Monkey_Run
events_variable=AMPACITY_MONKEY_EVENTS
summary='^monkey seed'
label=
if [ "${DRAWN:-0}" = 1 ]; then
  screens=(2x3 9x16)
  suite=Drawn_Monkey_Run
  events_variable=AMPACITY_DRAWN_MONKEY_EVENTS
  summary='^drawn monkey seed'
  label='drawn '
fi
start=$(date +%s)
for i in $(seq 0 $((runs - 1))); do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 0.2; done
  screen=${screens[$((i % ${#screens[@]}))]}
  seed=$((7000 + i))
  (
    set +e
    env AMPACITY_MONKEY_SEED=$seed "$events_variable=$per" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$bin" --gtest_filter="Screens/$suite.*/$screen" >"$logs/$i.log" 2>&1
    echo $? >"$logs/$i.rc"
  ) &
done
wait
failed=0
events=0
for i in $(seq 0 $((runs - 1))); do
  line=$(grep -m1 "$summary" "$logs/$i.log" || true)
  echo "${line:-run $i: no summary}"
  n=$(sed -n 's/.*: \([0-9]*\) events.*/\1/p' <<<"$line")
  events=$((events + ${n:-0}))
  if [ "$(cat "$logs/$i.rc")" != 0 ]; then
    failed=$((failed + 1))
    grep -A40 'monkey failure' "$logs/$i.log" || tail -40 "$logs/$i.log"
  fi
done
echo "long ${label}monkey: $events events in $runs runs, $failed failed, $(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ]
