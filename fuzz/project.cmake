# The project file (.prj) reader: the options block and the window and graph sections.
fw_add_fuzz(project LIBS fw_model)
