# The distributions file reader of the distributions plot.
fw_add_fuzz(grfile LIBS fw_results)
