# The import readers of the conversion engine: comma-delimited and old matrix format.
fw_add_fuzz(porter LIBS fw_datamod_formats)
