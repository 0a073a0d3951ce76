#!/bin/bash
# The gathered Windows folder end to end under Wine on the test desktop
# (Xvfb, a window manager, private buses): the first start shows the main
# window and the desktop clock where the main window does not hide it;
# a second lantoshut.exe arms the timed shutdown through the running one,
# --status --json tells it, --cancel stops it; lantoshut-reg.exe reads the
# stored values back from the user's hive. The shutdown is armed an hour
# ahead and cancelled, and the Wine prefix is ended with the test, so
# no ExitWindowsEx is ever reached.
#
#   tests/windows/desktop.sh BIN_FOLDER
set -euo pipefail

dist=${1:?usage: desktop.sh BIN_FOLDER}
dist=$(cd "$dist" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$WINE")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

# shellcheck source=../e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
e2e_desktop_start
export WINEPREFIX=$E2E_TMP/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The prefix's Wine server and every Windows process in it end first, then
# the desktop.
trap '"$wineserver" -k 2>/dev/null || true; _e2e_stop_all' EXIT
"$WINE" wineboot --init >/dev/null 2>&1
"$wineserver" -w

app() { "$WINE" "$dist/lantoshut.exe" "$@" 2>/dev/null | tr -d '\r'; }
reg() { "$WINE" "$dist/lantoshut-reg.exe" "$@" 2>/dev/null | tr -d '\r'; }
title="岚拓关机助手"

e2e_spawn lantoshut "$WINE" "$dist/lantoshut.exe"
pid=$E2E_LAST_PID
main_shown() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
e2e_poll 90 main_shown || e2e_fail "the main window did not appear"
clock_shown() { xdotool search --onlyvisible --name '^桌面时钟$' >/dev/null 2>&1; }
e2e_poll 30 clock_shown || e2e_fail "the desktop clock did not appear"
sleep 2 # the clock fills its digits on its first tick
e2e_screenshot first-start

# The clock lies where nothing of the program's covers it.
geometry() { # window id: x y width height
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}
read -r mx my mw mh < <(geometry "$(xdotool search --onlyvisible --name "^$title\$" | head -1)")
read -r cx cy cw ch < <(geometry "$(xdotool search --onlyvisible --name '^桌面时钟$' | head -1)")
e2e_log "main window ${mw}x$mh+$mx+$my, clock ${cw}x$ch+$cx+$cy"
if [ "$cx" -lt $((mx + mw)) ] && [ $((cx + cw)) -gt "$mx" ] &&
    [ "$cy" -lt $((my + mh)) ] && [ $((cy + ch)) -gt "$my" ]; then
    e2e_fail "the desktop clock lies under the main window"
fi

# --- Armed from the command line, through the running program ---------------
out=$(app --shutdown --in 60) || e2e_fail "--shutdown --in 60 (minutes) ended with status $?: $out"
e2e_log "armed: $out"
app --status --json | /usr/bin/python3 -c '
import json, sys
s = json.load(sys.stdin)
assert sorted(s) == ["launch", "period", "reminder", "shutdown"], s
assert s["shutdown"]["armed"], s
h, m, _ = (int(x) for x in s["shutdown"]["left"].split(":"))
assert h * 60 + m in (59, 60), s
assert not s["reminder"]["armed"] and not s["launch"]["armed"], s
' || e2e_fail "--status --json does not show the armed shutdown: $(app --status --json)"
[ "$(reg query HKLM 'Software\LantoShut\Shut' Op2)" = True ] ||
    e2e_fail "the delay was not stored: Op2 is $(reg query HKLM 'Software\LantoShut\Shut' Op2)"
[ "$(reg query HKCU 'Software\LantoShut\Shut' Op2)" = True ] ||
    e2e_fail "the settings are not in the user's hive"

app --cancel >/dev/null || e2e_fail "--cancel ended with status $?"
app --status --json | /usr/bin/python3 -c '
import json, sys
s = json.load(sys.stdin)
assert not s["shutdown"]["armed"], s
' || e2e_fail "--status after --cancel: $(app --status --json)"
status=0
app --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || e2e_fail "an unknown option ended with status $status, not 1"
e2e_running "$pid" || e2e_fail "the program ended"
e2e_screenshot cancelled
echo "all checks passed"
