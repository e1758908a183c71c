# The kernels of the group-test engines GRPDIFF, BLOCKED, MATCORR and FIDELITY
# (MRPP and MRBP moments, the Pearson type III p-value, the Mantel statistic,
# indicator values) and the MRPP engines' shared driver pieces, with the tests of
# all four engines.
add_library(fw_mrpp STATIC
  src/pearson3.cpp
  src/mrpp_stat.cpp
  src/mrbp_stat.cpp
  src/mrpp_common.cpp
  src/mantel.cpp
  src/indicator.cpp)
target_include_directories(fw_mrpp PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_mrpp PUBLIC fw_engcommon)

# The kernels against independent values, and the four engines run the way the
# program runs them; the clock is fixed so that the result header does not change.
fw_add_gtest(mrpp_tests
  SOURCES tests/pearson3_test.cpp tests/mrpp_stat_test.cpp tests/mrbp_stat_test.cpp
          tests/grpdiff_test.cpp tests/blocked_test.cpp tests/mantel_test.cpp
          tests/indicator_test.cpp tests/matcorr_test.cpp tests/fidelity_test.cpp
  LIBS fw_enginetest fw_mrpp
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
target_include_directories(mrpp_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
add_dependencies(mrpp_tests GRPDIFF BLOCKED MATCORR FIDELITY)
if(TARGET METER)
  add_dependencies(mrpp_tests METER)
endif()
