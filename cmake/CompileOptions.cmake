# One interface target that every library, program and test links: warnings,
# the Qt strictness defines and, on request, the sanitizers.
add_library(lantoshut_options INTERFACE)

target_compile_options(lantoshut_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(LANTOSHUT_WERROR)
    target_compile_options(lantoshut_options INTERFACE -Werror)
endif()

target_compile_definitions(lantoshut_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_UP_TO=0x060400
    QT_USE_QSTRINGBUILDER)

if(ENABLE_SANITIZERS)
    target_compile_options(lantoshut_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(lantoshut_options INTERFACE -fsanitize=address,undefined)
endif()

# On Windows an executable carries the program's icon, a version resource
# with its Chinese description, and the manifest (no administrator rights,
# per-monitor DPI, common controls 6, Windows 10/11).
function(lantoshut_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    set(LANTOSHUT_RC_NAME ${target})
    set(LANTOSHUT_RC_DESCRIPTION "${description}")
    set(LANTOSHUT_RC_ICON ${CMAKE_SOURCE_DIR}/resources/windows/lantoshut.ico)
    set(LANTOSHUT_RC_MANIFEST ${CMAKE_SOURCE_DIR}/resources/windows/lantoshut.manifest)
    set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/resources/windows/executable.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
        ${LANTOSHUT_RC_ICON} ${LANTOSHUT_RC_MANIFEST})
endfunction()
