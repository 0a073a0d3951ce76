# Precompiled Qt headers. Most of a file's compile time here goes to reading
# Qt's headers again, and every test is a program of its own that reads
# QtTest and QtWidgets once more; precompiled once per library and once for
# all tests, they are read a handful of times instead of some two hundred.
#
# Only Qt and standard headers go in: the program's own headers stay out, so
# a change to one rebuilds no more than before. The lists hold nothing of
# D-Bus, X11 or Win32, so the Windows build precompiles the same headers.
# A file still includes what it uses, as if nothing were precompiled:
# configure with LANTOSHUT_PCH=OFF to see that it does.
option(LANTOSHUT_PCH "Precompile the Qt headers most files include" ON)

# ccache keeps nothing of a file compiled with precompiled headers unless told
# it may trust their macros and time stamps; no file here uses __DATE__ or
# __TIME__. Sloppiness set in the environment at configure time is kept.
if(LANTOSHUT_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(ccache_sloppiness pch_defines,time_macros)
    if(NOT "$ENV{CCACHE_SLOPPINESS}" STREQUAL "")
        string(APPEND ccache_sloppiness ",$ENV{CCACHE_SLOPPINESS}")
    endif()
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${ccache_sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(LANTOSHUT_PCH_CORE_HEADERS
    <algorithm> <functional> <memory> <optional>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QList> <QObject> <QPointer> <QRegularExpression> <QString> <QStringList>
    <QTimer> <QUrl> <QVariant>)
set(LANTOSHUT_PCH_GUI_HEADERS
    <QAction> <QApplication> <QCheckBox> <QCloseEvent> <QDialog> <QIcon> <QKeyEvent>
    <QLabel> <QLineEdit> <QMenu> <QPainter> <QPixmap> <QPushButton> <QScreen> <QWidget>)
set(LANTOSHUT_PCH_TEST_HEADERS <QSignalSpy> <QTemporaryDir> <QTest>)

# lantoshut_precompile(TARGET CORE|GUI [TEST]): TARGET precompiles the core
# headers, or those and the window headers; with TEST also QtTest's. The
# headers are precompiled for TARGET alone (PRIVATE); other targets take them
# with lantoshut_reuse_precompiled().
function(lantoshut_precompile target kind)
    if(NOT LANTOSHUT_PCH)
        return()
    endif()
    set(headers ${LANTOSHUT_PCH_CORE_HEADERS})
    if(kind STREQUAL "GUI")
        list(APPEND headers ${LANTOSHUT_PCH_GUI_HEADERS})
    endif()
    if("TEST" IN_LIST ARGN)
        list(APPEND headers ${LANTOSHUT_PCH_TEST_HEADERS})
    endif()
    # C++ only: a C file (none yet) could not read Qt's headers.
    list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# lantoshut_reuse_precompiled(TARGET FROM): TARGET compiles with the headers
# FROM precompiled. Both must be compiled with the same Qt modules and
# options; GCC's -Winvalid-pch (an error with LANTOSHUT_WERROR) says when not.
function(lantoshut_reuse_precompiled target from)
    if(LANTOSHUT_PCH)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
