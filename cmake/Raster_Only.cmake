# The raster-only tree (AMPACITY_RASTER_ONLY=ON): the software raster, its exact tests and its
# benchmark, with no SDL, fonts or JSON. It is what the ARM64 build (run under qemu-user) and
# the WebAssembly build (run under node) compile.
include(${CMAKE_CURRENT_LIST_DIR}/Raster.cmake)

if(EMSCRIPTEN)
  # The programs run under node: memory grows as the tests' frames need it, and node's own
  # fetch() is kept out of the way, as this emscripten's loader would fetch the .wasm file by
  # its path through it (which node refuses) instead of reading it.
  add_link_options(-sALLOW_MEMORY_GROWTH=1)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --no-experimental-fetch)
  endif()
endif()

if(AMPACITY_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
  # The build machine's GoogleTest is for the build machine: a cross build compiles its own
  # from the sources Debian ships (googletest, /usr/src/googletest).
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest QUIET)
  endif()
  if(NOT TARGET GTest::gtest_main)
    set(AMPACITY_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
    if(NOT EXISTS ${AMPACITY_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest's sources are not in ${AMPACITY_GTEST_SOURCE_DIR} (Debian package googletest)")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    if(EMSCRIPTEN)
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    add_subdirectory(${AMPACITY_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)  # older GoogleTest sources name it without the namespace
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  endif()
  include(${PROJECT_SOURCE_DIR}/tests/platform/raster_tests.cmake)
endif()

add_executable(raster_bench ${PROJECT_SOURCE_DIR}/bench/raster_bench.cpp)
target_link_libraries(raster_bench PRIVATE platform_raster project_warnings)
