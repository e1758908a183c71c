# GRPDIFF: multi-response permutation procedures (MRPP); tests in mrpp.cmake.
fw_add_engine(GRPDIFF
  SOURCES src/grpdiff_main.cpp
  LIBS fw_mrpp)
