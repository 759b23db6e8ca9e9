#!/usr/bin/env bash
# The web build: installs what it needs, builds the app for WebAssembly into build/web/site/
# and serves the site on the loopback.
#
#   scripts/web.sh                 build, then serve on http://127.0.0.1:PORT/ until Ctrl-C
#   scripts/web.sh --build-only    build and stop
#   scripts/web.sh --port N        serve on port N (default 8086)
#
# What it installs: Debian's emscripten, fonttools and the tools to fetch sources (through
# scripts/install-deps.sh), a deb-src twin of the machine's Debian apt sources (when it has
# none), and the test harness's node packages from its lock file (tests/web). The C libraries
# built for wasm are cached outside the clone (scripts/web-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_only=0
port=8086
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift ;;
    -h|--help)
      sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
      exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number" >&2; exit 2 ;; esac

./scripts/install-deps.sh

# apt-get source needs deb-src entries: a twin of the Debian entry the machine already has,
# with the same suites, components, keys and mirror.
add_source_entries() {
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local twin=/etc/apt/sources.list.d/conductor-ampacity-sources.sources
  local list=/etc/apt/sources.list.d/conductor-ampacity-sources.list
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n '/^Types:/s/^Types:.*/Types: deb-src/;p' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$twin" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $SUDO tee "$list" >/dev/null
  else
    echo "web.sh: no Debian apt sources entry to derive a deb-src entry from" >&2
    exit 1
  fi
  echo "web.sh: added deb-src entries; updating the package lists" >&2
  $SUDO apt-get update -qq
}
add_source_entries

# shellcheck source=scripts/web-env.sh
. scripts/web-env.sh
deps=$(./scripts/web-deps.sh)
export AMPACITY_WEB_DEPS="$deps"

# The test harness's node packages, exactly as the lock file pins them.
if [ ! -d tests/web/node_modules/puppeteer-core ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

jobs=${AMPACITY_WEB_JOBS:-$(nproc)}
# The drawn images, icons and fonts come from the desktop build's resource folder (the asset
# program runs on this machine).
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target resources
# The libraries' places are found once and kept in the build's cache: when the prefix of the
# libraries changed (a new version, or a change of web-deps.sh), the web build is configured
# afresh, so that it links the new ones and not the old prefix still on disk.
fresh=()
if [ -f build/web/CMakeCache.txt ] &&
   ! grep -qxF "SDL2_DIR:PATH=$deps/lib/cmake/SDL2" build/web/CMakeCache.txt; then
  fresh=(--fresh)
fi
cmake --preset web "${fresh[@]}" >/dev/null
cmake --build --preset web -j "$jobs"
echo "web.sh: the site is in build/web/site/" >&2

[ "$build_only" -eq 1 ] && exit 0
exec node tests/web/serve.mjs --root build/web/site --port "$port"
