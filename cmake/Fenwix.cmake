# Helpers shared by every folder of the build.

# fw_add_engine(NAME [TEST_ONLY] SOURCES ...): an analysis engine as <NAME>.so in the
# program folder (listed in the global property FW_PROGRAM_TARGETS), or with TEST_ONLY
# in the test folder FW_TESTBIN_DIR, never the program folder; exporting only its entry
# point, with the engine common library built in. -fno-gnu-unique keeps glibc able to
# unload the library, so no static survives a run.
function(fw_add_engine name)
  cmake_parse_arguments(E "TEST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${E_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so")
  if(E_TEST_ONLY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${FW_TESTBIN_DIR})
  else()
    set_property(GLOBAL APPEND PROPERTY FW_PROGRAM_TARGETS ${name})
  endif()
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  target_link_libraries(${name} PRIVATE fw_engcommon ${E_LIBS})
  # Export the entry point and nothing else (template code from the standard
  # headers would otherwise leak out with default visibility).
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(WRITE ${map} "{ global: ${name}; local: *; };\n")
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--version-script=${map})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# fw_add_gtest(TARGET SOURCES ... LIBS ... [NO_LOCALE_RUN]): one GoogleTest binary
# registered with CTest twice, once in the C locale and once in a comma-decimal
# locale, so that no number we read or write can follow the locale.
function(fw_add_gtest target)
  cmake_parse_arguments(T "NO_LOCALE_RUN" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE fw_testsupport ${T_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "FW_PROGRAM_DIR=${FW_PROGRAM_DIR};${T_ENV}")
  if(NOT T_NO_LOCALE_RUN)
    add_test(NAME ${target}.de_DE COMMAND ${target})
    set_tests_properties(${target}.de_DE PROPERTIES
      ENVIRONMENT "LC_ALL=de_DE.UTF-8;FW_PROGRAM_DIR=${FW_PROGRAM_DIR};${T_ENV}")
  endif()
endfunction()
