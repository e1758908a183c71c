# ACCUM: species-area curves and jackknife estimates of species richness.
add_library(fw_accum STATIC src/accum.cpp src/accum_report.cpp)
target_include_directories(fw_accum PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_accum PUBLIC fw_engcommon)

fw_add_engine(ACCUM
  SOURCES src/accum_main.cpp
  LIBS fw_accum fw_results)

# The kernels on hand-worked cases, then the engine run as the program runs it
# (fixed clock for the result header) against vegan and an independent script.
fw_add_gtest(accum_tests
  SOURCES tests/accum_kernel_test.cpp tests/accum_test.cpp tests/accum_scaled_test.cpp
  LIBS fw_accum fw_results fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(accum_tests ACCUM)
if(TARGET METER)
  add_dependencies(accum_tests METER)
endif()

# The composite's inner loop runs along a row with one sum per column and no
# reduction across columns, so vectorising it changes no result.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/accum.cpp PROPERTIES
    COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
endif()
