# BLOCKED: blocked multi-response permutation procedures (MRBP); tests in mrpp.cmake.
fw_add_engine(BLOCKED
  SOURCES src/blocked_main.cpp
  LIBS fw_mrpp)
