# lantoshut_add_test(NAME SOURCES a.cpp ... LABEL unit|widget [LIBS ...])
#
# One QtTest executable per test file, registered with CTest under its label so
# `ctest -L unit` runs just the unit tests. Every test gets its own temporary
# XDG folders from the test itself; here we only make sure no test can reach a
# real display or the user's session bus by accident.
set_property(GLOBAL PROPERTY LANTOSHUT_UNIT_TESTS "")
set_property(GLOBAL PROPERTY LANTOSHUT_WIDGET_TESTS "")

function(lantoshut_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    # The Windows build runs its unit tests under Wine; the windows are
    # tested on Linux, where the test desktop is.
    if(WIN32 AND NOT ARG_LABEL STREQUAL "unit")
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE lantoshut_test_support Qt6::Test lantoshut_options ${ARG_LIBS})
    # A test with windows is compiled with QtWidgets (QtTest then reads its
    # widget parts too), so it needs the headers precompiled likewise.
    if(ARG_LIBS MATCHES "lantoshut_gui")
        lantoshut_reuse_precompiled(${name} lantoshut_gui_test_support)
    else()
        lantoshut_reuse_precompiled(${name} lantoshut_test_support)
    endif()
    # A test includes its own moc output, which leaves the file AUTOMOC adds
    # empty; reading the precompiled headers would be all its work.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_LABEL}
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=disabled:;DBUS_SYSTEM_BUS_ADDRESS=disabled:;LANTOSHUT_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QT_ASSUME_STDERR_HAS_CONSOLE=1")
    if(ARG_LABEL STREQUAL "unit")
        set_property(GLOBAL APPEND PROPERTY LANTOSHUT_UNIT_TESTS ${name})
    elseif(ARG_LABEL STREQUAL "widget")
        set_property(GLOBAL APPEND PROPERTY LANTOSHUT_WIDGET_TESTS ${name})
    endif()
endfunction()

# lantoshut_add_script_test(NAME SCRIPT file.sh LABEL e2e [ARGS ...])
# SERIAL: the test measures seconds on the wall clock, so it runs alone,
# never beside another test that loads the machine.
function(lantoshut_add_script_test name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL;SCRIPT;TIMEOUT" "ARGS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND bash ${ARG_SCRIPT} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "LANTOSHUT_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
    if(ARG_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
