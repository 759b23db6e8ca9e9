# The software raster's tests, in the full tree and in the raster-only one (ARM64, WebAssembly).
# Their fixed draws are recorded bit for bit, so every target must draw the same pixels.
add_executable(platform_raster_tests ${CMAKE_CURRENT_LIST_DIR}/raster_test.cpp)
target_link_libraries(platform_raster_tests PRIVATE platform_raster GTest::gtest_main project_warnings)
gtest_discover_tests(platform_raster_tests DISCOVERY_TIMEOUT 120)

# The same tests on the plain loops, which must give the vector loops' bits.
get_target_property(raster_sources platform_raster SOURCES)
add_executable(platform_raster_plain_tests ${CMAKE_CURRENT_LIST_DIR}/raster_test.cpp ${raster_sources})
target_include_directories(platform_raster_plain_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(platform_raster_plain_tests PRIVATE PLATFORM_RASTER_NO_SIMD)
target_compile_options(platform_raster_plain_tests PRIVATE -ffp-contract=off)
target_link_libraries(platform_raster_plain_tests PRIVATE GTest::gtest_main project_warnings)
gtest_discover_tests(platform_raster_plain_tests TEST_PREFIX plain. DISCOVERY_TIMEOUT 120)

# The frame's pixels in the web canvas's byte order (plain C++; the WebAssembly build of the
# raster-only tree runs its vector loops).
add_executable(platform_canvas_bytes_tests ${CMAKE_CURRENT_LIST_DIR}/web/canvas_bytes_test.cpp
                                           ${PROJECT_SOURCE_DIR}/src/platform/web/canvas_bytes.cpp)
target_include_directories(platform_canvas_bytes_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
if(EMSCRIPTEN)
  target_compile_options(platform_canvas_bytes_tests PRIVATE -msimd128)
endif()
target_link_libraries(platform_canvas_bytes_tests PRIVATE GTest::gtest_main project_warnings)
gtest_discover_tests(platform_canvas_bytes_tests DISCOVERY_TIMEOUT 120)
