# MODIFY: transformations, relativizations, Beals smoothing, transposition,
# deletion, constants, appending and random sampling of a matrix. The kernels and
# operations are a static library shared by the engine and its tests.
add_library(fw_modify STATIC
  src/modify_kernels.cpp
  src/modify_ops.cpp
  src/modify_sample.cpp)
target_include_directories(fw_modify PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_modify PUBLIC fw_engcommon)

fw_add_engine(MODIFY SOURCES src/modify_main.cpp LIBS fw_modify)

fw_add_gtest(modify_kernel_tests
  SOURCES tests/modify_kernels_test.cpp
  LIBS fw_modify)
target_include_directories(modify_kernel_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The engine run as the program runs it, through the test driver.
fw_add_gtest(modify_tests
  SOURCES tests/modify_test.cpp
  LIBS fw_enginetest fw_modify
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(modify_tests MODIFY)
if(TARGET METER)
  add_dependencies(modify_tests METER)
endif()
