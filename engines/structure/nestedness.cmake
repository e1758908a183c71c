# NESTEDNESS: nestedness of a presence-absence matrix with a randomization test,
# run as an add-in library.
add_library(fw_nestedness STATIC src/nestedness.cpp)
target_include_directories(fw_nestedness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(fw_nestedness PUBLIC fw_engcommon)

fw_add_engine(NESTEDNESS
  SOURCES src/nestedness_main.cpp
  LIBS fw_nestedness)

# The kernel on hand-worked and independently computed cases, then the engine
# run as the program runs it (fixed clock, hence a fixed seed).
fw_add_gtest(nestedness_tests
  SOURCES tests/nestedness_test.cpp
  LIBS fw_nestedness fw_enginetest
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
add_dependencies(nestedness_tests NESTEDNESS)
if(TARGET METER)
  add_dependencies(nestedness_tests METER)
endif()

# The sorting kernel's loops over the cells of a row keep one count or sum per column
# and add across a row in order, so vectorising them changes no result.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/nestedness.cpp PROPERTIES
    COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
endif()
