# DIGEST: compact data files: the import into a worksheet and the data summaries.
add_library(fw_digest STATIC src/digest_reader.cpp src/digest_report.cpp)
target_include_directories(fw_digest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_digest PUBLIC fw_engcommon)

fw_add_engine(DIGEST SOURCES src/digest_main.cpp LIBS fw_digest)

fw_add_gtest(digest_tests
  SOURCES tests/digest_reader_test.cpp tests/digest_test.cpp
  LIBS fw_enginetest fw_digest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
# The test reaches the library's own headers.
target_include_directories(digest_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
# The round trip reads the matrix PORTER exports.
add_dependencies(digest_tests DIGEST PORTER)
if(TARGET METER)
  add_dependencies(digest_tests METER)
endif()
