# DIRGRAD: canonical correspondence analysis. Paths are relative to this folder.
add_library(fw_cca_kernels STATIC src/cca.cpp src/cca_direct.cpp)
target_include_directories(fw_cca_kernels PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_cca_kernels PUBLIC fw_engcommon)

fw_add_engine(DIRGRAD
  SOURCES src/dirgrad_main.cpp src/dirgrad_report.cpp
  LIBS fw_cca_kernels)

# The kernels against values computed independently (R's vegan, hand calculations).
fw_add_gtest(cca_kernel_tests
  SOURCES tests/cca_kernel_test.cpp tests/cca_field_test.cpp
  LIBS fw_cca_kernels)

# The engine run as the program runs it; the clock is fixed so that two runs give
# the same result file.
fw_add_gtest(dirgrad_tests
  SOURCES tests/dirgrad_test.cpp
  LIBS fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(dirgrad_tests DIRGRAD)
if(TARGET METER)
  add_dependencies(dirgrad_tests METER)
endif()

# PCA's and CCA's randomization tests on the field's data at their real size, against R's
# permutation p (tests/reference/randomization_field.R).
fw_add_gtest(ordination_field_tests
  SOURCES tests/randomization_field_test.cpp
  LIBS fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(ordination_field_tests DIRGRAD PRINAX)
if(TARGET METER)
  add_dependencies(ordination_field_tests METER)
endif()
if(FW_SANITIZE)
  # The sanitizers see the same code in every case: every third data set and number of
  # variables, and the repeats at other units and offsets left to the main tree.
  set_property(TEST ordination_field_tests APPEND PROPERTY ENVIRONMENT
    "FW_CASE_STRIDE=3" "GTEST_FILTER=-RandomizationField.*IsTheSameAtEvery*")
endif()
