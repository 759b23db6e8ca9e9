# Sourced by the web scripts: emscripten's environment on a Debian machine.
#  - Debian's emscripten cache is read-only and frozen: a copy of it, once per compiler
#    version, becomes the cache emcc may write to (EM_CACHE).
#  - The machine's node may not be Debian's: Debian's node modules (acorn and friends, which
#    emcc's JavaScript passes load) go on NODE_PATH.
AMPACITY_WEB_CACHE=${AMPACITY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/conductor-ampacity}
export AMPACITY_WEB_CACHE
if ! command -v emcc >/dev/null; then
  echo "web: emcc is missing (scripts/web.sh installs it)" >&2
  return 1 2>/dev/null || exit 1
fi
em_version=$(emcc --version 2>/dev/null | head -1 | sed 's/.* \([0-9][0-9.]*\).*/\1/')
EM_CACHE="$AMPACITY_WEB_CACHE/emscripten-cache-$em_version"
if [ ! -f "$EM_CACHE/.copied" ]; then
  echo "web: copying emscripten's cache to $EM_CACHE" >&2
  rm -rf "$EM_CACHE.part"
  mkdir -p "$(dirname "$EM_CACHE")"
  cp -a /usr/share/emscripten/cache "$EM_CACHE.part"
  touch "$EM_CACHE.part/.copied"
  rm -rf "$EM_CACHE"
  mv "$EM_CACHE.part" "$EM_CACHE"
fi
export EM_CACHE
export EM_FROZEN_CACHE=0
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
