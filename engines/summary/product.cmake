# PRODUCT: matrix multiplication and weighted averaging of the main and the second
# matrix. The kernel is a library of its own, tested directly.
add_library(fw_product STATIC src/product.cpp)
target_include_directories(fw_product PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(fw_product PUBLIC fw_engcommon)

fw_add_engine(PRODUCT SOURCES src/product_main.cpp LIBS fw_product)

# The engine run the way the program runs it, with the clock fixed for the header.
fw_add_gtest(product_tests
  SOURCES tests/product_test.cpp
  LIBS fw_enginetest fw_product
  ENV "FW_TEST_CLOCK=2026-03-09 14:05:07")
# The test reaches the library's own headers.
target_include_directories(product_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
add_dependencies(product_tests PRODUCT)
if(TARGET METER)
  add_dependencies(product_tests METER)
endif()
