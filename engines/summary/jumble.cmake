# JUMBLE: shuffles the values within each column of the main or the second matrix.
fw_add_engine(JUMBLE SOURCES src/jumble_main.cpp)

fw_add_gtest(jumble_tests
  SOURCES tests/jumble_test.cpp
  LIBS fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(jumble_tests JUMBLE)
if(TARGET METER)
  add_dependencies(jumble_tests METER)
endif()
