# PERMANOVA: permutation-based multivariate analysis of variance. The kernel (designs,
# sums of squares, shuffles, the permutation test), the report and the pairwise
# contrasts form one static library, linked into the engine, its tests and the bench.
add_library(fw_permanova STATIC
  src/permanova_kernel.cpp
  src/permanova_permtest.cpp
  src/permanova_report.cpp
  src/permanova_contrasts.cpp)
target_include_directories(fw_permanova PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_permanova PUBLIC fw_engcommon)

fw_add_engine(PERMANOVA
  SOURCES src/permanova_main.cpp
  LIBS fw_permanova)

fw_add_gtest(permanova_kernel_tests
  SOURCES tests/permanova_kernel_test.cpp tests/permanova_ties_test.cpp
  LIBS fw_permanova)
target_include_directories(permanova_kernel_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The engine run as the program runs it; the clock is fixed so that two runs give
# the same result file.
fw_add_gtest(permanova_tests
  SOURCES tests/permanova_test.cpp
  LIBS fw_enginetest fw_permanova
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(permanova_tests PERMANOVA)
if(TARGET METER)
  add_dependencies(permanova_tests METER)
endif()

# The tie rules of the Mantel test, indicator values and PERMANOVA held from above and
# below, and the three engines' permutation p against R's on the field's data sets.
fw_add_gtest(group_ties_tests
  SOURCES tests/group_ties_test.cpp
  LIBS fw_mrpp fw_permanova)
target_include_directories(group_ties_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
fw_add_gtest(field_permutation_tests
  SOURCES tests/field_permutation_test.cpp
  LIBS fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(field_permutation_tests MATCORR FIDELITY PERMANOVA)
if(TARGET METER)
  add_dependencies(field_permutation_tests METER)
endif()
