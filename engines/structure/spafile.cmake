# The species-area curves file (.spa): writer and reader without a display, for
# the species-area engine and the curves window.
add_library(fw_spafile STATIC src/spafile.cpp)
target_include_directories(fw_spafile PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_spafile PUBLIC fw_formats)

fw_add_gtest(spafile_tests
  SOURCES tests/spafile_test.cpp
  LIBS fw_spafile)
