# The .xls reader: the library in a child process, its answer checked in the parent.
if(TARGET fw_sheets)
  fw_add_fuzz(xls LIBS fw_sheets)
endif()
