# The advisor's question file reader of the wizard window.
fw_add_fuzz(queries LIBS fw_model)
