# The dominance worksheet reader of the dominance curves plot.
fw_add_fuzz(dominance LIBS fw_resultcore)
