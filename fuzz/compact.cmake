# The compact data record reader of the compact data engine.
fw_add_fuzz(compact LIBS fw_digest)
