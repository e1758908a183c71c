# The GIF reader of the imaging library, through the animated image list.
fw_add_fuzz(gif LIBS fw_imaging)
