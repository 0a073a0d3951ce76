#!/usr/bin/env bash
# A desktop without a tray, as GNOME Shell comes: the close box minimises
# the main window instead of hiding it where no one could reach it, and the
# balloons go to the desktop's notification service. A tray that appears
# takes the icon, while the balloons stay the notification service's, as
# the program's own messages; a tray that goes away brings the hidden
# window back, minimised. With a tray and no notification service, the
# tray draws the balloons, and the later-start balloon points at the icon,
# not at the corner of the screen.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
title="岚拓关机助手"
start_timeout=30

e2e_desktop_start --no-tray

# The desktop's notification service, mocked on the private session bus;
# every call it has is in notify.log.
notify_log="$E2E_TMP/notify.log"
e2e_spawn notifications /usr/bin/python3 -m dbusmock --session --template notification_daemon \
    -l "$notify_log"
notifications_pid=$E2E_LAST_PID
notifications_up()
{
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
        /org/freedesktop/Notifications org.freedesktop.Notifications.GetCapabilities >/dev/null 2>&1
}
e2e_poll 15 notifications_up || e2e_fail "the mock notification service did not start"
notified() { grep -q "Notify.*$1" "$notify_log" 2>/dev/null; }
notified_times() { grep -c "Notify.*$1" "$notify_log" 2>/dev/null; }

active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Presses the close box's key, Alt+F4, on window W until CHECK W holds. On
# a busy machine the first press may come before the window manager has
# settled the focus; a second close does the same as the first.
close_until()
{
    local w=$1 check=$2 try
    for try in 1 2 3; do
        xdotool windowactivate --sync "$w" 2>/dev/null || true
        e2e_poll 5 active "$w" || continue
        xdotool key --clearmodifiers alt+F4
        e2e_poll 3 "$check" "$w" && return 0
    done
    return 1
}
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
hidden() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped' && ! iconic "$1"; }

# The centre X Y of the first balloon of process PID.
balloon_centre()
{
    local w X Y WIDTH HEIGHT
    w=$(e2e_balloons "$1" | sed -n 1p)
    [ -n "$w" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
has_balloon() { balloon_centre "$1" >/dev/null; }

# A later start (the defaults were written by an earlier one), no desktop
# tools in the way.
e2e_store First Main Yes
e2e_store Main IsClock 0
e2e_store Main IsDesk 0

# --- No tray: the window stays up, the close box minimises -------------------
e2e_spawn app-1 "$app"
pid=$E2E_LAST_PID
window=$(e2e_wait_window "$title" "$pid" "$start_timeout") || {
    e2e_screenshot no-window
    e2e_fail "without a tray a later start shows no main window"
}
e2e_screenshot no-tray-start
close_until "$window" iconic || { e2e_screenshot not-minimised; e2e_fail "the close box did not minimise the window"; }
e2e_running "$pid" || e2e_fail "the close box ended the program"
e2e_poll 10 notified "程序已最小化" || e2e_fail "the balloon did not reach the notification service: $(cat "$notify_log")"
e2e_screenshot no-tray-minimised

# --- A tray appears: the icon docks, the close box hides into it --------------
e2e_start_tray
e2e_poll 15 e2e_has_tray_icon "$pid" || { e2e_screenshot no-icon; e2e_fail "the icon did not come to the new tray"; }
xdotool windowactivate --sync "$window" 2>/dev/null || true
e2e_poll 10 e2e_window_shown "$title" "$pid" || e2e_fail "the minimised window did not come back"
close_until "$window" hidden || { e2e_screenshot not-hidden; e2e_fail "with a tray the close box did not hide the window"; }
twice() { [ "$(notified_times "程序已最小化")" -ge 2 ]; }
e2e_poll 10 twice || e2e_fail "with a tray the balloon did not reach the notification service: $(cat "$notify_log")"
# As the program's own message, whatever the path.
grep "Notify.*程序已最小化" "$notify_log" | tail -n 1 | grep -q '"岚拓关机助手"' ||
    e2e_fail "the balloon came under another name: $(cat "$notify_log")"
e2e_no_balloon "$pid" || e2e_fail "with a notification service the tray drew a balloon as well"
e2e_screenshot tray-balloon

# --- The tray goes away: the hidden window comes back, minimised -------------
e2e_stop_tray
e2e_poll 15 iconic "$window" || { e2e_screenshot lost; e2e_fail "the window stayed hidden after the tray went away"; }
e2e_screenshot tray-gone

# Ended as the session would end it.
kill -TERM "$pid"
e2e_wait_pid "$pid" 10 || true

# --- Tray there from the start, no notification service: the tray draws the
# balloon, and the later-start balloon points at the icon ---------------------
kill -TERM "$notifications_pid"
e2e_wait_pid "$notifications_pid" 5 || true
e2e_start_tray
e2e_spawn app-2 "$app"
pid=$E2E_LAST_PID
e2e_poll "$start_timeout" e2e_has_tray_icon "$pid" || e2e_fail "no tray icon at the second start"
e2e_poll 15 has_balloon "$pid" || { e2e_screenshot no-started-balloon; e2e_fail "no later-start balloon"; }
centre=$(balloon_centre "$pid") || e2e_fail "the later-start balloon went before it was measured"
read -r bx by <<<"$centre"
centre=$(e2e_tray_icon_centre "$pid") || e2e_fail "the tray icon went away"
read -r ix iy <<<"$centre"
e2e_screenshot started-balloon
e2e_log "balloon at $bx,$by, icon at $ix,$iy"
# The tray is at the top right; a balloon that points at nothing stands at
# the top left.
[ $((bx > ix ? bx - ix : ix - bx)) -lt 400 ] && [ $((by - iy)) -lt 200 ] ||
    e2e_fail "the later-start balloon at $bx,$by is far from the icon at $ix,$iy"
e2e_exit_through_tray_menu "$pid"
e2e_log "passed"
