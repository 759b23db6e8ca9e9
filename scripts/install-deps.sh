#!/usr/bin/env bash
# Installs every Debian 12 package this project needs to build, test and run.
# Does nothing when all of them are present; runs `apt-get update` only when one is missing.
set -euo pipefail

packages=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # the raster's vector loops (SIMDe's headers), and its ARM64 build run under qemu-user, with
  # GoogleTest's sources built for that target
  libsimde-dev g++-aarch64-linux-gnu qemu-user-static googletest
  # the raster and its exact tests built for WebAssembly, run under node (which needs acorn
  # for emscripten's optimiser)
  emscripten nodejs node-acorn
  # engine
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  nlohmann-json3-dev
  # asset program
  libcairo2-dev libfreetype-dev libpng-dev
  # fonts: theme font, system bold font, icon glyphs
  fonts-roboto-unhinted fonts-dejavu-core fonts-material-design-icons-iconfont
  # desktop web view (optional run-time part) and its test display
  libwebkit2gtk-4.1-dev xvfb xauth x11-utils xdotool
  # contact page tests in a real browser (driven by a python3 script)
  chromium python3
  # screenshots comparisons and figures
  imagemagick hyperfine time
  # the web build: the compiler, the sources of its C libraries, font subsetting, PNG
  # recompression
  emscripten dpkg-dev fonttools optipng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# node and npm run the web tests; a machine that has them from elsewhere keeps its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: installing packages needs root: run this as root, or install sudo" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
