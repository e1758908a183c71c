# LINKAGE: hierarchical agglomerative cluster analysis, one-way and two-way. It writes
# the dendrogram files with the readers' and writers' library of formats/results.

# The agglomeration kernel: plain computation, shared by the engine, its tests and
# the benchmark.
add_library(fw_linkage_kernel STATIC linkage/src/agglomerate.cpp)
target_include_directories(fw_linkage_kernel PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/linkage/include)

# The engine's report and output pieces, linked into the engine and its tests.
add_library(fw_linkage STATIC
  linkage/src/linkage_report.cpp
  linkage/src/linkage_relativize.cpp
  linkage/src/linkage_groups.cpp)
target_include_directories(fw_linkage PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/linkage/src)
target_link_libraries(fw_linkage PUBLIC fw_linkage_kernel fw_results fw_engcommon)

fw_add_engine(LINKAGE SOURCES linkage/src/linkage_main.cpp LIBS fw_linkage)

fw_add_gtest(linkage_kernel_tests
  SOURCES linkage/tests/agglomerate_test.cpp linkage/tests/linkage_report_test.cpp
  LIBS fw_linkage)
target_include_directories(linkage_kernel_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/linkage/src)

# The engine run as the program runs it; the clock is fixed so that two runs give
# the same result file.
fw_add_gtest(linkage_tests
  SOURCES linkage/tests/linkage_test.cpp
  LIBS fw_enginetest fw_results
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(linkage_tests LINKAGE)
if(TARGET METER)
  add_dependencies(linkage_tests METER)
endif()
