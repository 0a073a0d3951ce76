#!/usr/bin/env bash
# The real program in a real StatusNotifier panel (XFCE's, as KDE Plasma's
# and LXQt's work): the panel tells each click as one Activate call, so one
# click on the icon brings the hidden window back, and so does a
# double-click, once; the close box hides the window again; the panel draws
# the program's own menu, whose items act in the program.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
title="岚拓关机助手"
start_timeout=30

e2e_desktop_start --no-tray
e2e_start_status_panel

# A later start (the defaults were written by an earlier one), no desktop
# tools in the way: the program starts in the tray.
e2e_store First Main Yes
e2e_store Main IsClock 0
e2e_store Main IsDesk 0

shown() { e2e_window_shown "$title" "$pid"; }
hidden() { ! e2e_window_shown "$title" "$pid"; }
item_or_gone() { e2e_has_status_item "$pid" || ! e2e_running "$pid"; }
# Every window of the program, the ones it shows and the ones it does not.
window_id() { e2e_windows "$title" "$pid" | head -n 1; }

# Hides the main window with its close box, as the user does.
close_to_tray()
{
    local w _
    w=$(window_id)
    for _ in 1 2 3; do
        xdotool windowactivate --sync "$w" 2>/dev/null || true
        xdotool key --clearmodifiers alt+F4
        e2e_poll 3 hidden && return 0
    done
    e2e_screenshot not-hidden
    e2e_fail "the close box did not hide the window"
}

e2e_spawn app "$app"
pid=$E2E_LAST_PID
e2e_poll "$start_timeout" item_or_gone || e2e_fail "the icon did not reach the panel as a StatusNotifier item"
e2e_running "$pid" || e2e_fail "the program ended at start"
e2e_poll 10 e2e_has_status_icon || { e2e_screenshot no-icon; e2e_fail "the panel shows no icon"; }
read -r x y < <(e2e_status_icon_centre)
e2e_log "icon at $x,$y"
# Give a wrongly shown window a moment to appear before looking for it.
sleep 1
e2e_screenshot started-in-panel
hidden || e2e_fail "a later start showed the main window"

# --- One click: the panel calls Activate, the window comes back -----------
xdotool mousemove "$x" "$y" click 1
e2e_poll 10 shown || { e2e_screenshot click-showed-nothing; e2e_fail "a click on the icon showed no window"; }
e2e_screenshot shown-by-click
close_to_tray
e2e_running "$pid" || e2e_fail "the close box ended the program"
e2e_screenshot closed-to-panel

# --- A double-click, out of habit: two Activate calls, the window once ----
sleep 0.6
xdotool mousemove "$x" "$y" click --repeat 2 --delay 120 1
e2e_poll 10 shown || e2e_fail "a double-click on the icon showed no window"
sleep 1
[ "$(e2e_windows "$title" "$pid" | wc -l)" -eq 1 ] || e2e_fail "a double-click showed more than one window"
e2e_screenshot shown-by-double-click
close_to_tray

# --- The right button: the panel draws the program's menu -----------------
xdotool mousemove "$x" "$y" click 3
sleep 1.5
e2e_screenshot panel-menu
# 显示主界面: the first item, from the keyboard, as the panel's menu takes it.
xdotool key Down Return
e2e_poll 10 shown || { e2e_screenshot menu-showed-nothing; e2e_fail "the menu's 显示主界面 showed no window"; }
close_to_tray

# 退出程序(&E) ends the program.
xdotool mousemove "$x" "$y" click 3
sleep 1.5
xdotool key e
status=0
e2e_wait_pid "$pid" 10 || status=$?
[ "$status" -ne 124 ] || { e2e_screenshot still-running; e2e_fail "the program still runs 10 s after 退出程序"; }
[ "$status" -eq 0 ] || e2e_fail "the program ended with status $status after 退出程序"
e2e_log "passed"
