# The dendrogram and two-way dendrogram file readers of the dendrogram windows.
fw_add_fuzz(dendfile LIBS fw_results)
