# The .xlsx reader (zip archive and XML parts) and the conversion of its sheet.
if(TARGET fw_sheets)
  fw_add_fuzz(xlsx LIBS fw_sheets)
endif()
