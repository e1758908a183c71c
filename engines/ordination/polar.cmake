# POLAR: Bray-Curtis (polar) ordination. The kernels (endpoints, projection,
# residual distances) are plain computation on the distance matrix.
add_library(fw_polar STATIC
  src/polar.cpp
  src/polar_report.cpp)
target_include_directories(fw_polar PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_polar PUBLIC fw_engcommon)

fw_add_engine(POLAR
  SOURCES src/polar_main.cpp
  LIBS fw_polar)

fw_add_gtest(polar_kernel_tests
  SOURCES tests/polar_kernel_test.cpp
  LIBS fw_polar)

# The engine run as the program runs it, with a fixed clock for the result
# header; the graph files it writes are read as the graph windows read them.
fw_add_gtest(polar_tests
  SOURCES tests/polar_test.cpp
  LIBS fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(polar_tests POLAR)
if(TARGET METER)
  add_dependencies(polar_tests METER)
endif()
