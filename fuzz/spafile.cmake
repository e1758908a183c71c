# The species-area curves file reader of the species-area curves window.
fw_add_fuzz(spafile LIBS fw_results)
