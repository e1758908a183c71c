# MATCORR: the Mantel test; tests in mrpp.cmake.
fw_add_engine(MATCORR
  SOURCES src/matcorr_main.cpp src/matcorr_report.cpp
  LIBS fw_mrpp)
