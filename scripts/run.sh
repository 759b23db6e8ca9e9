#!/usr/bin/env bash
# Installs what the project needs, builds the default configuration and runs the app in a window.
# Any arguments are passed to the program. A window wants a graphical session: with no display
# (neither DISPLAY nor WAYLAND_DISPLAY) and no headless mode among the arguments, it says how
# to run instead and exits with status 2, before building anything.
set -euo pipefail
cd "$(dirname "$0")/.."

wants_window=1
for arg in "$@"; do
  case "$arg" in
    --screenshot | --drive | --headless | --exit-after-first-frame | --help | -h) wants_window=0 ;;
  esac
done
if [ "$wants_window" -eq 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${SDL_VIDEODRIVER:-}" ]; then
  cat >&2 <<'TEXT'
run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the app's window cannot open.
  Headless instead:   ./scripts/run.sh --screenshot /tmp/menu.png   (start, run 1 s, write the frame)
                      ./scripts/run.sh --drive                      (JSON commands on stdin, docs/driver.md)
  In a virtual display:  xvfb-run -a ./scripts/run.sh
TEXT
  exit 2
fi

./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/ampacity "$@"
