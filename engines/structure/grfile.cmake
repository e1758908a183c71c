# The distributions file (.gr): writer pieces and reader without a display, for
# the distributions engine and the distributions plot.
add_library(fw_grfile STATIC src/grfile.cpp)
target_include_directories(fw_grfile PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_grfile PUBLIC fw_formats)

fw_add_gtest(grfile_tests
  SOURCES tests/grfile_test.cpp
  LIBS fw_grfile)
