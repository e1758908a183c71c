# MARGINS: row and column summaries and outlier analysis of the main matrix. The
# statistics and the outlier ranking are a library of their own, tested directly.
add_library(fw_margins STATIC src/margins_stats.cpp src/margins_outliers.cpp)
target_include_directories(fw_margins PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_margins PUBLIC fw_engcommon)

fw_add_engine(MARGINS SOURCES src/margins_main.cpp LIBS fw_margins)

# The engine run the way the program runs it, with the clock fixed for the header.
fw_add_gtest(margins_tests
  SOURCES tests/margins_stats_test.cpp tests/margins_test.cpp
  LIBS fw_enginetest fw_margins
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
# The test reaches the library's own headers.
target_include_directories(margins_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
add_dependencies(margins_tests MARGINS RANKABUN)
if(TARGET METER)
  add_dependencies(margins_tests METER)
endif()
