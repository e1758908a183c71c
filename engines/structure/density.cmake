# DENSITY: descriptive statistics, kernel density curves and discrete fits of
# one variable, and the distributions file Distrib.gr.
add_library(fw_density STATIC src/density.cpp)
target_include_directories(fw_density PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_density PUBLIC fw_engcommon)

fw_add_engine(DENSITY
  SOURCES src/density_main.cpp src/density_report.cpp
  LIBS fw_density fw_results)

# The kernels against hand-worked values and independent reference values
# (tests/reference/density_reference.py), then the engine run as the program runs it.
fw_add_gtest(density_tests
  SOURCES tests/density_test.cpp
  LIBS fw_density fw_results fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(density_tests DENSITY)
if(TARGET METER)
  add_dependencies(density_tests METER)
endif()
