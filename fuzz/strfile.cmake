# The NMS stress file reader of the scree plot.
fw_add_fuzz(strfile LIBS fw_results)
