# ROSTER: species lists of the main matrix in the order of the species file. The
# list layouts are a library of their own, tested directly.
add_library(fw_roster STATIC src/roster_lists.cpp)
target_include_directories(fw_roster PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_roster PUBLIC fw_engcommon)

fw_add_engine(ROSTER SOURCES src/roster_main.cpp LIBS fw_roster)

# The engine run the way the program runs it, with the clock fixed for the header.
fw_add_gtest(roster_tests
  SOURCES tests/roster_test.cpp
  LIBS fw_enginetest fw_roster
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(roster_tests ROSTER)
if(TARGET METER)
  add_dependencies(roster_tests METER)
endif()
