# The MRPP kernels and driver pieces shared by GRPDIFF and BLOCKED (and the
# Pearson type III p-value), with their tests.
add_library(fw_mrpp STATIC
  src/pearson3.cpp
  src/mrpp_stat.cpp
  src/mrbp_stat.cpp
  src/mrpp_common.cpp)
target_include_directories(fw_mrpp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_mrpp PUBLIC fw_engcommon)

# The kernels against independent values, and both engines run the way the
# program runs them; the clock is fixed so that the result header does not change.
fw_add_gtest(mrpp_tests
  SOURCES tests/pearson3_test.cpp tests/mrpp_stat_test.cpp tests/mrbp_stat_test.cpp
          tests/grpdiff_test.cpp tests/blocked_test.cpp
  LIBS fw_enginetest fw_mrpp
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(mrpp_tests GRPDIFF BLOCKED)
if(TARGET METER)
  add_dependencies(mrpp_tests METER)
endif()
