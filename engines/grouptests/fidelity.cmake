# FIDELITY: indicator species analysis; tests in mrpp.cmake.
fw_add_engine(FIDELITY
  SOURCES src/fidelity_main.cpp src/fidelity_report.cpp
  LIBS fw_mrpp)
