#!/usr/bin/env bash
# Runs a Windows program of this build under Wine: the test runner's
# emulator for the Windows tests, and a way to start lantoshut.exe by hand.
# The Qt libraries and plugins come from the cached Qt for Windows, the
# MinGW runtime from the cross compiler. WINEPREFIX is the caller's; when it
# is not set, a prefix of this checkout's own under build-windows/ is used,
# never the user's ~/.wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
qt_prefix=${XDG_CACHE_HOME:-$HOME/.cache}/lantoshut-win/qt-install
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# A new prefix maps drive Z: to the root of the file system.
zpath() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="$(zpath "$qt_prefix/bin");$(zpath "$runtime");$(zpath "$pthread")"
export QT_PLUGIN_PATH=$(zpath "$qt_prefix/plugins")
# Wine keeps QT_* variables from Windows programs and hands WINEQT_* ones
# on without the WINE: pass ours on that way (QT_QPA_PLATFORM=offscreen of
# the tests among them), and let Qt's messages and test output reach
# standard error rather than the debugger channel.
export QT_FORCE_STDERR_LOGGING=1
while IFS='=' read -r name _; do
    case "$name" in QT_*) export "WINE$name=${!name}" ;; esac
done < <(env)
# Debian's wine64 package puts the loader outside PATH.
exec "${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}" "$@"
