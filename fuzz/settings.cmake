# The settings file (INI) reader of the program's preferences.
fw_add_fuzz(settings LIBS fw_model)
