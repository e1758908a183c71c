# RANKABUN: dominance-curve statistics of the columns and DOMIN.WK1.
add_library(fw_rankabun STATIC src/rankabun.cpp)
target_include_directories(fw_rankabun PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_rankabun PUBLIC fw_engcommon)

fw_add_engine(RANKABUN
  SOURCES src/rankabun_main.cpp
  LIBS fw_rankabun)

fw_add_gtest(rankabun_tests
  SOURCES tests/rankabun_test.cpp
  LIBS fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(rankabun_tests RANKABUN)
if(TARGET METER)
  add_dependencies(rankabun_tests METER)
endif()
