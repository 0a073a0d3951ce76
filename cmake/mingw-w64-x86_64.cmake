# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-threads
# compiler, which has std::thread and the C++20 library Qt needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LANTOSHUT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${LANTOSHUT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LANTOSHUT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${LANTOSHUT_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW sysroot and the folders given in
# CMAKE_PREFIX_PATH (the cross-built Qt); programs run during the build are
# the host's own.
set(CMAKE_FIND_ROOT_PATH /usr/${LANTOSHUT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
