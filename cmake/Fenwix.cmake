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
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_link_libraries(${name} PRIVATE fw_engcommon ${E_LIBS})
  # Export the entry point and nothing else (template code from the standard
  # headers would otherwise leak out with default visibility).
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(WRITE ${map} "{ global: ${name}; local: *; };\n")
  target_link_options(${name} PRIVATE ${FW_NO_UNDEFINED} -Wl,--version-script=${map})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# _fw_own_environment_source(TARGET ENTRIES RESULT): the source of the table of "NAME=VALUE"
# entries (fwtest::kOwnEnvironment) that TARGET's main sets; written again only when it changes.
function(_fw_own_environment_source target entries result)
  set(lines "")
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "")
      continue()
    endif()
    string(REPLACE "\\" "\\\\" entry "${entry}")
    string(REPLACE "\"" "\\\"" entry "${entry}")
    string(APPEND lines "    \"${entry}\",\n")
  endforeach()
  string(CONCAT text "// What ${target} relies on in its environment: written by fw_add_gtest.\n"
    "namespace fwtest {\n"
    "extern const char* const kOwnEnvironment[];\n"
    "const char* const kOwnEnvironment[] = {\n${lines}    nullptr};\n"
    "}  // namespace fwtest\n")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cpp)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
  set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set(${result} ${file} PARENT_SCOPE)
endfunction()

# fw_add_gtest(TARGET SOURCES ... LIBS ... [NO_LOCALE_RUN] [LOCALE_FILTER filter] [ENV entries]):
# one GoogleTest binary registered with CTest twice, once in the C locale and once in a
# comma-decimal locale, so that no number we read or write can follow the locale.
# LOCALE_FILTER (a GoogleTest filter) leaves out of the second run the tests that compare
# runs with each other in one locale, and so hold in both once they hold in one. ENV
# ("NAME=VALUE;...") is what the program relies on in its environment, beside the program folder:
# the program sets it itself (see below).
function(fw_add_gtest target)
  cmake_parse_arguments(T "NO_LOCALE_RUN" "LOCALE_FILTER" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE fw_testsupport ${T_LIBS})
  # The test code drives the libraries and engines, which keep their own -O2 (see
  # FW_TEST_OPTIMIZE); no result depends on the level.
  target_compile_options(${target} PRIVATE ${FW_TEST_OPTIMIZE})
  # A test program's files are compiled a few to a unit (FW_UNITY_BATCH), since
  # each file alone spends most of its time on the same GoogleTest and library
  # templates. So a name at file scope, even in an unnamed namespace, is unique within
  # its test program, and a reference table included by several files is included once.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${FW_UNITY_TESTS}
    UNITY_BUILD_BATCH_SIZE ${FW_UNITY_BATCH})
  # Included into a unit, a test file counts as a header to GCC, which then warns of every
  # test whose fixture is in the file's unnamed namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_property(GLOBAL APPEND PROPERTY FW_TEST_TARGETS ${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # What the program relies on in its environment (the program folder, ENV) is compiled into
  # it and set by its main (tests/support/test_main.cpp), so that it runs alone, from a shell
  # with any environment, as it runs under CTest. A GoogleTest filter in ENV is the program's
  # own default, which one given to it replaces. CTest sets only the deliberate variants: the
  # comma-decimal locale and the filters that split a program's tests between runs.
  _fw_own_environment_source(${target} "FW_PROGRAM_DIR=${FW_PROGRAM_DIR};${T_ENV}" source)
  target_sources(${target} PRIVATE ${source})
  add_test(NAME ${target} COMMAND ${target})
  fw_test_costs_here()  # its time limit, as every test's of the folder (FenwixTestCosts.cmake)
  if(NOT T_NO_LOCALE_RUN)
    add_test(NAME ${target}.de_DE COMMAND ${target})
    set_tests_properties(${target}.de_DE PROPERTIES ENVIRONMENT "LC_ALL=de_DE.UTF-8")
    if(T_LOCALE_FILTER)
      set_property(TEST ${target}.de_DE APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${T_LOCALE_FILTER}")
    endif()
  endif()
endfunction()

# fw_depend_on_listed_engines(TARGET): TARGET is built after every engine of the list of
# engines (formats/include/fenwix/formats/engines.def) that this build makes, and the
# build is configured again when the list changes.
function(fw_depend_on_listed_engines target)
  set(list ${CMAKE_SOURCE_DIR}/formats/include/fenwix/formats/engines.def)
  file(STRINGS ${list} lines REGEX "^FW_ENGINE\\(")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^FW_ENGINE\\(([A-Z0-9]+),.*$" "\\1" engine "${line}")
    if(TARGET ${engine})
      add_dependencies(${target} ${engine})
    endif()
  endforeach()
endfunction()

# _fw_below(DIR PROPERTY RESULT): the values of the directory property PROPERTY in DIR and in
# every folder below it (BUILDSYSTEM_TARGETS: the targets defined there; TESTS: the tests).
function(_fw_below dir property result)
  get_property(here DIRECTORY ${dir} PROPERTY ${property})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _fw_below(${sub} ${property} more)
    list(APPEND here ${more})
  endforeach()
  set(${result} ${here} PARENT_SCOPE)
endfunction()

# The tests register themselves, so that the shared precompiled headers below reach them.
set_property(GLOBAL PROPERTY FW_TEST_TARGETS)

# _fw_compiles_with_qt_widgets(RESULT TARGET): whether TARGET compiles with Qt Widgets'
# flags, that is links Qt6::Widgets itself or through the public links of its libraries.
# (The link closure comes from FenwixLayers.cmake.)
function(_fw_compiles_with_qt_widgets result target)
  _fw_link_closure(${target} linked)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS linked)
    get_target_property(public ${lib} INTERFACE_LINK_LIBRARIES)
    list(APPEND libs ${public})
  endforeach()
  if("Qt6::Widgets" IN_LIST libs)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# fw_share_precompiled_headers(): called once, after every target is defined. GoogleTest and the
# standard library (with the Qt widget headers for the tests of windows) are parsed once
# into a precompiled header that every test without a header set of its own reuses, and
# the Qt libraries without one reuse the UI kit's. GCC takes a precompiled header only
# with the same code generation flags and definitions, so the tests have two, each built
# by a small target of its own with the flags of its users: position-independent
# executables at the tests' optimisation, and the tests on Qt widgets (position-
# independent code, Qt's definitions, no QtTest ones, which differ between folders).
function(fw_share_precompiled_headers)
  set(stub ${CMAKE_BINARY_DIR}/fw_pch_stub.cpp)
  # With an empty table of what a test program relies on in its environment, which the test
  # support's main reads.
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled headers are built with this target.
namespace fwtest {
extern const char* const kOwnEnvironment[];
const char* const kOwnEnvironment[] = {nullptr};
}  // namespace fwtest
")
  set(pch_dir ${CMAKE_BINARY_DIR}/CMakeFiles/fw_pch)
  set(std_headers <cmath> <cstdint> <filesystem> <fstream> <map> <memory> <sstream> <string>
    <vector>)

  add_executable(fw_test_pch ${stub})
  target_link_libraries(fw_test_pch PRIVATE fw_testsupport)
  target_compile_options(fw_test_pch PRIVATE ${FW_TEST_OPTIMIZE})
  target_precompile_headers(fw_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${std_headers})
  # The header is what the tests take from this target; a unit of its one stub file would
  # compile the header a second time, differently.
  set_target_properties(fw_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${pch_dir} UNITY_BUILD OFF)

  if(TARGET Qt6::Widgets)
    add_executable(fw_qttest_pch ${stub})
    target_link_libraries(fw_qttest_pch PRIVATE fw_testsupport Qt6::Widgets)
    target_compile_options(fw_qttest_pch PRIVATE ${FW_TEST_OPTIMIZE})
    target_precompile_headers(fw_qttest_pch PRIVATE <gtest/gtest.h> ${std_headers}
      <QApplication> <QWidget> <QDialog> <QString> <QLabel> <QLineEdit> <QPushButton>
      <QCheckBox> <QComboBox> <QListWidget> <QPlainTextEdit> <QAction>)
    set_target_properties(fw_qttest_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${pch_dir} UNITY_BUILD OFF)
  endif()
  set(qt_lib_pch)
  if(TARGET fw_uikit)
    get_target_property(qt_lib_pch fw_uikit PRECOMPILE_HEADERS)
  endif()

  get_property(tests GLOBAL PROPERTY FW_TEST_TARGETS)
  _fw_below(${CMAKE_SOURCE_DIR} BUILDSYSTEM_TARGETS all)
  foreach(t IN LISTS all)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused OR t MATCHES "^fw_(test|qttest)_pch$")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
      continue()
    endif()
    set(qt FALSE)
    if(TARGET Qt6::Widgets)
      _fw_compiles_with_qt_widgets(qt ${t})
    endif()
    if(t IN_LIST tests)
      if(qt)
        target_precompile_headers(${t} REUSE_FROM fw_qttest_pch)
      else()
        target_precompile_headers(${t} REUSE_FROM fw_test_pch)
      endif()
    elseif(qt AND qt_lib_pch AND type STREQUAL "STATIC_LIBRARY")
      target_precompile_headers(${t} REUSE_FROM fw_uikit)
    endif()
  endforeach()
endfunction()

# fw_check_test_programs(): called once, after every target is defined. Every program that links
# the test support (GoogleTest and its main) is a test program of fw_add_gtest, compiled as the
# others are (FW_TEST_OPTIMIZE, a few files to a unit, the shared precompiled header) and run
# in both locales unless it says otherwise: one made another way stops the configuration.
function(fw_check_test_programs)
  get_property(tests GLOBAL PROPERTY FW_TEST_TARGETS)
  _fw_below(${CMAKE_SOURCE_DIR} BUILDSYSTEM_TARGETS all)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE" OR t IN_LIST tests OR t MATCHES "^fw_(test|qttest)_pch$")
      continue()
    endif()
    _fw_link_closure(${t} linked)
    if("fw_testsupport" IN_LIST linked)
      message(FATAL_ERROR "${t} links the test support but is not made by fw_add_gtest: declare "
                          "it with fw_add_gtest, so that it compiles and runs as every test does")
    endif()
  endforeach()
endfunction()
