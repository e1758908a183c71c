# The graph score file reader of the engines and the graph windows.
fw_add_fuzz(gphfile LIBS fw_results)
