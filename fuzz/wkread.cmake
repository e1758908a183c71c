# The worksheet readers of the engines and of the program.
fw_add_fuzz(wkread LIBS fw_model fw_engcommon)
