# Every test's time limit comes from its own cost, by one rule, in both build trees.
#
# tests/test-costs.txt holds each test's quiet cost: the seconds it takes alone on one core of
# an otherwise quiet machine (`taskset -c N ctest -R '^NAME$'`), in the main tree and in the
# sanitizer tree. One core, so that a test that spreads over every core is not measured short.
# Its limit is that cost times FW_TEST_ROOM, and never less than FW_TEST_LEAST:
#  - two cores run four tests at a time (the Makefile's TEST_JOBS): half a core a test;
#  - a busy machine (a load of 28 on 8 cores) gives a test about a third of what is left;
#  - the disk is shared too: a test's syncs (a safe replacement syncs its file and folder) wait
#    behind every other writer's. engines_faults_outputs, 10 s alone on one core, took 129 s in
#    a make test at a load of 15 to 28: thirteen times. Twenty leaves half as much again;
#  - a test of seconds is mostly such waits (syncs, a virtual display, a process started), which
#    a busy machine stretches most: five minutes at the least.
# A limit only stops a hang: no test waits on the clock (fwtest::kHangLimit), so a long limit
# costs a passing run nothing. The cost also orders the run (CTest's COST, where it has no times
# of an earlier run): the longest start first, so that a run on two cores does not end on one of
# them alone.
#
# A test with no cost listed for its tree is warned of and runs with FW_TEST_UNLISTED_LIMIT, so
# that a developer who adds one can build it and measure it (the configuration goes on, and
# `make run` with it); under CI (CI=true in the environment) it stops the configuration, so that
# no test lands without its cost.
#
# NAME.de_DE runs NAME's program again in another locale, with at most a filter: without a cost
# of its own in a tree, it takes NAME's there.
set(FW_TEST_ROOM 20)
set(FW_TEST_LEAST 300)
# Above every wait of a test's own (fwtest::kHangLimit, ten minutes), so that a hang reports itself.
set(FW_TEST_UNLISTED_LIMIT 1200)
if(NOT DEFINED FW_TEST_COSTS)
  set(FW_TEST_COSTS ${CMAKE_CURRENT_LIST_DIR}/../tests/test-costs.txt)
endif()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FW_TEST_COSTS})

# Reads the table once: FW_TEST_COST_<name> (global properties) for this tree's column.
function(_fw_read_test_costs)
  get_property(read GLOBAL PROPERTY FW_TEST_COSTS_READ)
  if(read)
    return()
  endif()
  set_property(GLOBAL PROPERTY FW_TEST_COSTS_READ TRUE)
  set(column 1)
  if(FW_SANITIZE)
    set(column 2)
  endif()
  file(STRINGS ${FW_TEST_COSTS} lines REGEX "^[^#]")
  set(listed)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields n)
    if(NOT n EQUAL 3)
      message(FATAL_ERROR "tests/test-costs.txt: \"${line}\" is not NAME MAIN SANITIZE")
    endif()
    list(GET fields 0 name)
    list(GET fields ${column} cost)
    if(cost STREQUAL "-")
      continue()
    endif()
    if(NOT cost MATCHES "^[0-9]+$")
      message(FATAL_ERROR "tests/test-costs.txt: the cost of ${name} is not whole seconds: ${cost}")
    endif()
    set_property(GLOBAL PROPERTY FW_TEST_COST_${name} ${cost})
    list(APPEND listed ${name})
  endforeach()
  set_property(GLOBAL PROPERTY FW_TEST_COSTS_LISTED ${listed})
endfunction()

# The tests of the current folder take their limit and cost (at the folder's end, once every test
# there is registered); a test with no cost is noted for fw_check_test_costs.
function(_fw_apply_test_costs)
  _fw_read_test_costs()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_property(cost GLOBAL PROPERTY FW_TEST_COST_${t})
    if("${cost}" STREQUAL "" AND t MATCHES "^(.*)\\.de_DE$")
      get_property(cost GLOBAL PROPERTY FW_TEST_COST_${CMAKE_MATCH_1})
    endif()
    if("${cost}" STREQUAL "")
      set_property(GLOBAL APPEND PROPERTY FW_TESTS_WITHOUT_COST ${t})
      set_tests_properties(${t} PROPERTIES TIMEOUT ${FW_TEST_UNLISTED_LIMIT})
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "FW_TEST_LIMIT=${FW_TEST_UNLISTED_LIMIT}")
      continue()
    endif()
    math(EXPR limit "${cost} * ${FW_TEST_ROOM}")
    if(limit LESS FW_TEST_LEAST)
      set(limit ${FW_TEST_LEAST})
    endif()
    # COST at least 1: CTest takes a cost of 0 as none.
    set(order ${cost})
    if(order EQUAL 0)
      set(order 1)
    endif()
    # FW_TEST_LIMIT tells a script its limit, so that what it starts (a virtual display) ends
    # before CTest's own limit ends the script.
    set_tests_properties(${t} PROPERTIES TIMEOUT ${limit} COST ${order})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "FW_TEST_LIMIT=${limit}")
    set_property(GLOBAL APPEND PROPERTY FW_TESTS_WITH_COST ${t})
  endforeach()
endfunction()

# fw_test_costs_here(): the tests of the current folder take their limits from the table when the
# folder has been read to its end. Called by fw_add_gtest (every folder with tests has one), once
# a folder.
function(fw_test_costs_here)
  get_property(scheduled DIRECTORY PROPERTY FW_TEST_COSTS_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY FW_TEST_COSTS_SCHEDULED TRUE)
    cmake_language(DEFER CALL _fw_apply_test_costs)
  endif()
endfunction()

# fw_check_test_costs(): called once, from the top folder, after every folder is read: every test
# of the build has its limit from the table, and the table names only tests of this tree.
function(fw_check_test_costs)
  fw_test_costs_here()
  cmake_language(DEFER CALL _fw_check_test_costs)
endfunction()

function(_fw_check_test_costs)
  _fw_below(${CMAKE_SOURCE_DIR} TESTS all)
  get_property(done GLOBAL PROPERTY FW_TESTS_WITH_COST)
  get_property(missing GLOBAL PROPERTY FW_TESTS_WITHOUT_COST)
  set(unapplied)
  foreach(t IN LISTS all)
    if(NOT t IN_LIST done AND NOT t IN_LIST missing)
      list(APPEND unapplied ${t})
    endif()
  endforeach()
  if(unapplied)
    list(JOIN unapplied " " names)
    message(FATAL_ERROR "No time limit was given to: ${names}. Their folder registers tests without "
                        "fw_add_gtest: call fw_test_costs_here() there (cmake/FenwixTestCosts.cmake).")
  endif()
  if(missing)
    list(JOIN missing " " names)
    set(tree "main")
    set(column 2)
    if(FW_SANITIZE)
      set(tree "sanitize")
      set(column 3)
    endif()
    string(CONCAT how "Build them, run each alone on one core (taskset -c 1 ctest --test-dir "
            "${CMAKE_BINARY_DIR} -R '^NAME$') and list its seconds, rounded up, in column ${column} of "
            "tests/test-costs.txt; a test's time limit is its cost times ${FW_TEST_ROOM} "
            "(cmake/FenwixTestCosts.cmake).")
    if("$ENV{CI}" STREQUAL "true")
      message(FATAL_ERROR "tests/test-costs.txt lists no ${tree} cost for: ${names}. ${how}")
    endif()
    message(WARNING "tests/test-costs.txt lists no ${tree} cost for: ${names}. They run with a limit "
                    "of ${FW_TEST_UNLISTED_LIMIT} s until it does; under CI the configuration stops "
                    "here. ${how}")
  endif()
  get_property(listed GLOBAL PROPERTY FW_TEST_COSTS_LISTED)
  foreach(name IN LISTS listed)
    if(NOT name IN_LIST all)
      list(APPEND stale ${name})
    endif()
  endforeach()
  if(stale)
    list(JOIN stale " " names)
    message(WARNING "tests/test-costs.txt lists costs for tests this build does not have: ${names}")
  endif()
endfunction()
