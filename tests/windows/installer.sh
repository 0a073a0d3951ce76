#!/bin/bash
# The Windows installer in a fresh Wine prefix: a silent per-user install
# (files, Start-menu entry, the uninstaller registered for the user), the
# installed program answering --version, and silent uninstalls that leave
# nothing of the program's files and keep the settings unless asked to
# remove them. The prefix is removed again.
#
#   tests/windows/installer.sh BIN_FOLDER
#
# BIN_FOLDER is the gathered build-windows/LantoShut; the installer lies
# beside it.
set -euo pipefail

dist=${1:?usage: installer.sh BIN_FOLDER}
dist=$(cd "$dist" && pwd)
installer=$(ls "$dist"/../LantoShut-*-setup.exe 2>/dev/null | head -1)
[ -f "$installer" ] || { echo "no installer beside $dist" >&2; exit 1; }
version=$(basename "$installer" | sed 's/^LantoShut-\(.*\)-setup\.exe$/\1/')
WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$WINE")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

failures=0
check() { # description, expected, actual
    if [ "$2" == "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected [$2], got [$3]" >&2
        failures=$((failures + 1))
    fi
}
win() { "$WINE" "$@" 2>/dev/null | tr -d '\r'; }
# A Windows folder of the prefix, as a path here.
folder() { "$WINE" winepath -u "$(win cmd /c echo "%$1%")" 2>/dev/null | tr -d '\r'; }
has_reg() { # key [value]: 1 when it is there
    if [ -n "${2:-}" ]; then
        win reg query "$1" /v "$2" >/dev/null && echo 1 || echo 0
    else
        win reg query "$1" >/dev/null && echo 1 || echo 0
    fi
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\LantoShut'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

"$WINE" wineboot --init >/dev/null 2>&1
"$wineserver" -w
programs=$(folder LOCALAPPDATA)/Programs/LantoShut
shortcut="$(folder APPDATA)/Microsoft/Windows/Start Menu/Programs/岚拓关机助手.lnk"

install() {
    "$WINE" "$installer" /S
    "$wineserver" -w
}
uninstall() {
    "$WINE" "$programs/uninstall.exe" /S "$@"
    "$wineserver" -w # the uninstaller goes on from a copy of itself
}

install
check "installed per user" 1 "$([ -f "$programs/lantoshut.exe" ] && echo 1 || echo 0)"
check "every gathered file installed" \
    "$(cd "$dist" && find . -type f | sort)" \
    "$(cd "$programs" && find . -type f ! -name uninstall.exe | sort)"
check "Start-menu entry" 1 "$([ -f "$shortcut" ] && echo 1 || echo 0)"
check "uninstaller registered for the user" "岚拓关机助手" \
    "$(win "$programs/lantoshut-reg.exe" query HKCU "${uninstall_key#HKCU\\}" DisplayName)"
check "installed program answers" "$version" \
    "$(win "$programs/lantoshut.exe" --version | grep -o '[0-9][0-9.]*[0-9]' | head -1)"

# What the program leaves in the user's hive: settings, and its Run entry.
win reg add 'HKCU\Software\LantoShut\Main' /v IsClock /d 1 /f >/dev/null
win reg add "$run_key" /v LantoShut_2010 /d "\"C:\\x\\lantoshut.exe\"" /f >/dev/null
uninstall
check "program folder gone" 0 "$([ -e "$programs" ] && echo 1 || echo 0)"
check "Start-menu entry gone" 0 "$([ -e "$shortcut" ] && echo 1 || echo 0)"
check "uninstaller unregistered" 0 "$(has_reg "$uninstall_key")"
check "Run entry gone" 0 "$(has_reg "$run_key" LantoShut_2010)"
check "settings kept unless asked" 1 "$(has_reg 'HKCU\Software\LantoShut\Main' IsClock)"

# Files the user put in the folder stay, and so does the folder with them.
install
echo mine >"$programs/notes.txt"
# What a save cut off by a kill left to undo goes with the settings.
win reg add 'HKCU\Software\LantoShut Batch\1-0-1' /v 00000001 /t REG_BINARY /d 01 /f >/dev/null
uninstall /REMOVESETTINGS
check "a file of the user's kept" mine "$(cat "$programs/notes.txt" 2>/dev/null)"
check "nothing else of the program left" "./notes.txt" "$(cd "$programs" && find . -type f)"
check "settings removed when asked" 0 "$(has_reg 'HKCU\Software\LantoShut')"
check "an unfinished save's undo removed with them" 0 "$(has_reg 'HKCU\Software\LantoShut Batch')"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
