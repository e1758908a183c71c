# The compact data record reader of the compact data engine.
fw_add_fuzz(compact LIBS fw_digest)
target_include_directories(fuzz_compact PRIVATE ${CMAKE_SOURCE_DIR}/engines/summary/src)
