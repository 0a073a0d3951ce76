#!/usr/bin/env bash
# Global hotkeys on a real X desktop. Rows stored with lantoshut-reg are
# grabbed at start-up and each opens its window, whatever the lock lights
# and the keyboard layout; a row changed in the hotkey dialog answers as soon
# as the dialog closes; the exit lets every combination go; a restart takes
# the stored rows again.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
reg=$E2E_REG
title="岚拓关机助手"
start_timeout=30
fastkey='Software\LantoShut\FastKey'

e2e_desktop_start

set_row()
{
    local row=$1 ch=$2 co=$3 tx=$4
    if ! { "$reg" set HKLM "$fastkey" "${row}ch" "$ch" &&
        "$reg" set HKLM "$fastkey" "${row}co" "$co" &&
        "$reg" set HKLM "$fastkey" "${row}tx" "$tx"; }; then
        e2e_fail "cannot store hotkey row $row"
    fi
}

wait_tray_icon()
{
    e2e_poll "$start_timeout" e2e_has_tray_icon "$1" || e2e_fail "no tray icon of $1 in trayer"
}

# Presses KEYS and waits for the window NAME (of PID, when given).
press_for_window()
{
    local keys=$1 name=$2 pid=${3:-}
    xdotool key --clearmodifiers "$keys"
    e2e_poll 10 e2e_window_shown "$name" "$pid" || {
        e2e_screenshot "no-window-after-$keys"
        e2e_fail "$keys showed no window '$name'"
    }
}

# Closes the window NAME of PID as its close box would (openbox: Alt+F4).
close_window()
{
    local name=$1 pid=$2 w
    w=$(e2e_windows "$name" "$pid" | head -n 1)
    [ -n "$w" ] || e2e_fail "no window '$name' to close"
    xdotool windowactivate --sync "$w"
    xdotool key --clearmodifiers alt+F4
    e2e_poll 10 e2e_not_shown "$name" "$pid" || e2e_fail "'$name' did not close"
}

e2e_not_shown() { ! e2e_window_shown "$@"; }

# --- Stored rows; a later run, so the program starts in the tray ---------
"$reg" create HKLM 'Software\LantoShut\First' || e2e_fail "cannot create the first-run key"
"$reg" set HKLM 'Software\LantoShut\First' Main Yes || e2e_fail "cannot store the first-run mark"
"$reg" create HKLM "$fastkey" || e2e_fail "cannot create $fastkey"
set_row 0 1 Ctrl 1  # main window
set_row 1 1 Alt Y   # lunar lookup; a German layout moves Y
set_row 2 1 Win Z   # network time
set_row 3 1 Shift p # screenshot: "p" is the key code of F1
set_row 4 1 Alt ""  # no key: skipped, nothing grabbed
set_row 5 0 Ctrl 6  # not ticked

e2e_spawn app-1 "$app"
pid=$E2E_LAST_PID
wait_tray_icon "$pid"
e2e_window_shown "$title" "$pid" && e2e_fail "a later start showed the main window"

# Control 4, Mod1 8, Shift 1, Mod4 64.
e2e_expect_grabs "taken taken taken taken free free free" \
    4:1 8:y 64:z 1:F1 8:Alt_L 4:6 0:y

# --- Each combination opens its window ----------------------------------
press_for_window ctrl+1 "$title" "$pid"
e2e_screenshot ctrl-1
close_window "$title" "$pid"

press_for_window alt+y "农历查询" "$pid"
e2e_screenshot alt-y
close_window "农历查询" "$pid"

press_for_window super+z "网络校时" "$pid"
close_window "网络校时" "$pid"

press_for_window shift+F1 "屏幕截图"
e2e_screenshot shift-f1
snapshot=$(xdotool getwindowpid "$(e2e_windows "屏幕截图" | head -n 1)")
xdotool key Escape
e2e_poll 10 e2e_not_running "$snapshot" || e2e_fail "the screenshot program did not end on Esc"

# Whatever the lock lights show.
xdotool key Caps_Lock Num_Lock
press_for_window ctrl+1 "$title" "$pid"
close_window "$title" "$pid"
xdotool key Caps_Lock Num_Lock

# Whatever the keyboard layout: German puts Y where Z was. The program moves
# its grab when the server announces the new layout, a moment after
# setxkbmap returns; a press that comes before that goes to no one, so the
# key is pressed again until the window comes (probing the grab from here
# could itself make the program's new grab fail).
setxkbmap de
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    xdotool key --clearmodifiers alt+y
    e2e_poll 1 e2e_window_shown "农历查询" "$pid" && break
    [ "$attempt" = 10 ] && { e2e_screenshot no-window-german-alt-y; e2e_fail "alt+y under the German layout showed no window"; }
done
close_window "农历查询" "$pid"
setxkbmap us

# --- The dialog changes row 0 to Ctrl+M; it answers once the dialog shut --
e2e_open_tray_menu "$pid"
xdotool key q # 快捷键设置(&Q)
dialog=$(e2e_wait_window "快捷键设置" "$pid" 10) || e2e_fail "the tray menu opened no hotkey dialog"
# Row 0's key box and 确定, in the dialog's own coordinates.
xdotool mousemove --window "$dialog" 230 62 click --repeat 3 1
xdotool key --clearmodifiers ctrl+a
xdotool type M
e2e_screenshot dialog
xdotool mousemove --window "$dialog" 87 254 click 1
e2e_poll 10 e2e_not_shown "快捷键设置" "$pid" || e2e_fail "确定 did not close the hotkey dialog"
[ "$("$reg" query HKLM "$fastkey" 0tx)" = "M" ] || e2e_fail "row 0's key was not stored as M"

e2e_expect_grabs "free taken" 4:1 4:m
press_for_window ctrl+m "$title" "$pid"
close_window "$title" "$pid"

# --- Exit lets go of everything ------------------------------------------
e2e_exit_through_tray_menu "$pid"
e2e_expect_grabs "free free free free" 4:m 8:y 64:z 1:F1

# --- A restart takes the stored rows again --------------------------------
e2e_spawn app-2 "$app"
pid=$E2E_LAST_PID
wait_tray_icon "$pid"
e2e_expect_grabs "taken taken" 4:m 8:y
press_for_window ctrl+m "$title" "$pid"
e2e_screenshot restarted
e2e_exit_through_tray_menu "$pid"

# --- Two of our own rows with one combination, at start-up ---------------
# The greeting stays up, and the balloon that names the row holding Ctrl+M
# comes after it instead of replacing it.
set_row 5 1 Ctrl M
e2e_spawn app-3 "$app"
pid=$E2E_LAST_PID
wait_tray_icon "$pid"
first_balloon() { [ -n "$(e2e_balloons "$pid")" ]; }
e2e_poll 10 first_balloon || e2e_fail "no balloon at start-up"
greeting=$(e2e_balloons "$pid") || true
greeting=${greeting%%$'\n'*}
greeting_at=$(date +%s)
e2e_screenshot greeting
other_balloon()
{
    local shown
    shown=$(e2e_balloons "$pid")
    [ -n "$shown" ] && [ "$shown" != "$greeting" ]
}
e2e_poll 12 other_balloon || e2e_fail "no second balloon after the greeting"
shown_for=$(($(date +%s) - greeting_at))
[ "$shown_for" -ge 3 ] || e2e_fail "the greeting gave way after $shown_for s"
e2e_screenshot clash-balloon
e2e_expect_grabs "taken" 4:m
e2e_exit_through_tray_menu "$pid"
e2e_log "hotkeys passed"
