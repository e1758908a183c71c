# Every test of the project runs under the test guard (tests/support/guard/test_guard.cpp): in a
# process group and a temporary folder of its own, so that a test killed at its time limit leaves
# no process, mount, loop device or file behind. add_test is wrapped here for the whole project,
# its own tests and those of every folder, before any is declared; the check of the tests
# declared (tests/test_guard.sh) reads CTest's own list of them.
function(add_test)
  if(NOT ARGV0 STREQUAL "NAME")
    message(FATAL_ERROR "add_test: give the test as NAME <name> COMMAND <command>...")
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 T "COMMAND_EXPAND_LISTS" "NAME;WORKING_DIRECTORY"
                        "COMMAND;CONFIGURATIONS")
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(program "$<TARGET_FILE:${program}>")
  endif()
  set(more)
  if(T_WORKING_DIRECTORY)
    list(APPEND more WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  endif()
  if(T_CONFIGURATIONS)
    list(APPEND more CONFIGURATIONS ${T_CONFIGURATIONS})
  endif()
  if(T_COMMAND_EXPAND_LISTS)
    list(APPEND more COMMAND_EXPAND_LISTS)
  endif()
  _add_test(NAME ${T_NAME} COMMAND $<TARGET_FILE:fw_test_guard> ${program} ${T_COMMAND} ${more})
endfunction()
