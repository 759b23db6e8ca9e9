#!/usr/bin/env bash
# Builds the app's C libraries for WebAssembly from Debian's own source packages, into a
# cache outside the clone keyed by their versions, the compiler's version and this script:
#
#   scripts/web-deps.sh            prints the prefix (building it first when it is missing)
#
# zlib, libpng, FreeType, SDL2, SDL2_ttf and SDL2_image are fetched with `apt-get source`
# (from the main suite: the security suite's sources are not served everywhere) and built as
# static libraries with emcc, no threads, nothing downloaded. A prefix is built in a
# temporary folder beside its final place and moved there only when every library is in it,
# so an interrupted build never leaves a half-made prefix behind.
#
# Environment: AMPACITY_WEB_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/conductor-ampacity),
# AMPACITY_WEB_JOBS (default nproc).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/web-env.sh
. "$here/web-env.sh"

suite=bookworm
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-image)
jobs=${AMPACITY_WEB_JOBS:-$(nproc)}

# The version of each source package in the main suite, as apt-get source would fetch it.
source_version() {
  apt-get source --print-uris -qq "$1/$suite" 2>/dev/null |
    sed -n "s/.*'\([^' ]*\)\.dsc'.*/\1/p" | head -1 | sed 's/^[^_]*_//'
}

versions=""
for s in "${sources[@]}"; do
  v=$(source_version "$s")
  if [ -z "$v" ]; then
    echo "web-deps: no source package $s/$suite (is there a deb-src entry? scripts/web.sh adds one)" >&2
    exit 1
  fi
  versions+="$s=$v "
done
key=$( (echo "$versions"; emcc --version | head -1; cat "$0") | sha256sum | cut -c1-16)
prefix="$AMPACITY_WEB_CACHE/web-deps/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "web-deps: building $versions-> $prefix ($jobs jobs)" >&2
mkdir -p "$AMPACITY_WEB_CACHE/web-deps"
work=$(mktemp -d "$AMPACITY_WEB_CACHE/web-deps/.build-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
staging="$work/prefix"
mkdir -p "$staging" "$work/src"

# The host's pkg-config would hand the desktop's packages to a wasm configure.
export PKG_CONFIG_LIBDIR="$staging/lib/pkgconfig"
export PKG_CONFIG_PATH=""
cflags="-O2 -msimd128"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$staging"
  -DCMAKE_PREFIX_PATH="$staging" -DCMAKE_FIND_ROOT_PATH="$staging" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

fetch() {
  (cd "$work/src" && apt-get source -qq --download-only "$1/$suite" >/dev/null 2>&1 &&
     dpkg-source --no-check -x ./"$1"_*.dsc "$1" >/dev/null)
  echo "$work/src/$1"
}

log="$work/build.log"
step() {
  echo "web-deps: $1" >&2
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "web-deps: failed; the last lines of the log:" >&2
    tail -30 "$log" >&2
    exit 1
  fi
}

build_zlib() {
  # The dfsg tarball's CMake does not build here: its configure does.
  cd "$(fetch zlib)"
  CFLAGS="$cflags" emconfigure ./configure --static --prefix="$staging"
  emmake make -j"$jobs" libz.a
  emmake make install-libLTLIBRARIES install-static install-headers install-pkgconfig 2>/dev/null ||
    emmake make install
}

build_cmake() {  # folder, options...
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/build-wasm" "${cmake_common[@]}" "$@"
  cmake --build "$dir/build-wasm" -j"$jobs"
  cmake --install "$dir/build-wasm"
}

build_libpng() {
  build_cmake "$(fetch libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$staging" -DZLIB_LIBRARY="$staging/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$staging/include" -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF
}

build_freetype() {
  local dir
  dir=$(fetch freetype)
  # The app's fonts are TrueType: FreeType's TrueType driver with its tables (sfnt), the
  # auto-hinter it falls back on for glyphs without instructions, and the two renderers. The
  # other font formats' drivers (CFF, Type 1, CID, PFR, Type 42, Windows FNT, PCF, BDF), their
  # PostScript helpers and the SDF and SVG renderers are left out of the module list, so the
  # linker drops their code; the drivers kept are built as before, so glyphs and metrics do not
  # change.
  cat >"$dir/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
  build_cmake "$dir" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$staging/lib/libz.a" -DZLIB_INCLUDE_DIR="$staging/include"
}

build_sdl2() {
  # Only what the app uses of SDL: surfaces, pixel formats, RWops, the timer; no threads. The
  # page shows the frames and brings the input itself: no video driver, no renderer.
  build_cmake "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_RENDER=OFF -DSDL_VIDEO=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
    -DSDL_FILESYSTEM=ON -DSDL_ASSEMBLY=OFF -DSDL_CPUINFO=ON
}

build_sdl2_ttf() {
  build_cmake "$(fetch libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$staging/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$staging/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$staging/include/freetype2"
}

build_sdl2_image() {
  build_cmake "$(fetch libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$staging/lib/cmake/SDL2" \
    -DPNG_LIBRARY="$staging/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$staging/include" \
    -DZLIB_LIBRARY="$staging/lib/libz.a" -DZLIB_INCLUDE_DIR="$staging/include"
}

step "zlib" build_zlib
step "libpng" build_libpng
step "FreeType" build_freetype
step "SDL2" build_sdl2
step "SDL2_ttf" build_sdl2_ttf
step "SDL2_image" build_sdl2_image

# The JSON library is header-only: the same headers as the desktop's.
mkdir -p "$staging/include" "$staging/share/cmake"
cp -r /usr/include/nlohmann "$staging/include/"
cp -r /usr/share/cmake/nlohmann_json "$staging/share/cmake/"
echo "$versions" >"$staging/.complete"

rm -rf "$prefix"
mv "$staging" "$prefix"
echo "web-deps: done" >&2
echo "$prefix"
