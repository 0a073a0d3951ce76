# `cpack -G DEB` (or `cmake --build build --target package`) makes
# lantoshut_<version>_<arch>.deb from everything the install rules put in
# place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lantoshut)
set(CPACK_PACKAGE_VENDOR "The LantoShut developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "LantoShut maintainers <maintainers@lantoshut.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
# Folders the install rules make are rwxr-xr-x whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
# Where the tests find the package.
set(LANTOSHUT_DEB
    ${CPACK_PACKAGE_DIRECTORY}/lantoshut_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LANTOSHUT_WEBSITE})
# The libraries the binaries link; Qt's X11 platform plugin and the sound
# back end come with libqt6gui6 and libqt6multimedia6 among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are in Chinese: without a CJK font they show boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The first line is the synopsis; CPack indents the rest and writes the
# empty line as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"timed shutdown, restart and log-off assistant
LantoShut (岚拓关机助手) shuts the computer down, restarts it or logs the
user off at a clock time, after a delay, after a given uptime or after a
given idle time, with a 30-second warning that can cancel it. Around that
it offers timed reminders, timed program launch, forbidden periods,
network time, a Chinese lunar calendar, desktop tools, global hotkeys and
a tray icon. Its interface is in Simplified Chinese.

岚拓关机助手可在指定时间、倒计时结束、开机达到指定时长或无人操作达到
指定时长时关闭计算机、重启或注销，执行前三十秒弹出提示，可随时取消。
另有定时提醒、定时运行程序、禁止使用时段、网络校时、农历节日、桌面
时钟、桌面便签、倒计时器、全局热键和托盘图标。")

include(CPack)
