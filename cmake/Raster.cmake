# The software raster (src/platform/raster.*, with the geometry it draws): a library of its own
# that needs nothing but the C++ library and SIMDe's headers, so it builds for every target the
# app may run on (the desktop, ARM64, WebAssembly) in the full tree and in the raster-only one.
if(TARGET platform_raster)
  return()
endif()

# SIMDe is headers only. A cross compiler must not search the build machine's /usr/include
# (its C library is another target's), so the headers are reached through a folder of the build
# tree that holds only them.
find_path(SIMDE_INCLUDE_DIR simde/x86/sse2.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(simde_dir ${CMAKE_BINARY_DIR}/simde-include)
file(MAKE_DIRECTORY ${simde_dir})
file(CREATE_LINK ${SIMDE_INCLUDE_DIR}/simde ${simde_dir}/simde SYMBOLIC)
add_library(simde INTERFACE)
target_include_directories(simde SYSTEM INTERFACE ${simde_dir})

set(platform_raster_sources
  ${PROJECT_SOURCE_DIR}/src/platform/raster.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/geometry.cpp)
add_library(platform_raster STATIC ${platform_raster_sources})
target_include_directories(platform_raster PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(platform_raster PUBLIC cxx_std_20)
target_link_libraries(platform_raster PRIVATE simde project_warnings)
# Shapes' coverage and colours are worked out in float, and the bits must not depend on the
# target: no fused multiply-adds (ARM64 has them in every processor, and GCC would contract
# a·b + c into one, rounding once instead of twice). Public, so what draws with the raster and
# the tests' own references round the same way.
target_compile_options(platform_raster PUBLIC -ffp-contract=off)
if(EMSCRIPTEN)
  # WebAssembly's 128-bit vectors, which the raster's loops compile to.
  target_compile_options(platform_raster PUBLIC -msimd128)
endif()
