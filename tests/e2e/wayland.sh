#!/usr/bin/env bash
# The program on a Wayland desktop: weston's headless back end with
# XWayland, GNOME's idle monitor and the desktop portal mocked on the
# private session bus, logind on the private system bus.
#
# 1. No global shortcuts portal, first start: the window shows, one balloon
#    says that hotkeys cannot work here, the store remembers that it was
#    said, and the stored hotkey takes no grab on XWayland.
# 2. With the portal, a later start: the stored hotkey is bound through the
#    portal (still no X grab) and the portal's Activated brings the main
#    window up; a daily idle-mode shutdown is armed from the stored
#    schedule and counts from the mocked idle time: input on the desktop
#    puts it back to the full minute, and the power-off comes a minute after
#    that input, not a minute after the start.
#
# Everything is driven over D-Bus: weston's headless back end has no input
# devices, and Debian 12's Xwayland crashes on input sent through XTEST
# (xdotool) when its seat has no pointer.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
templates=$(cd "$here/../support/dbusmock" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=weston.sh
source "$here/weston.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs
title="岚拓关机助手"
main_key='Software\LantoShut\Main'

e2e_weston_start
calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"

# --- Desktop services on the session bus -----------------------------------
_name_up()
{
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

idle_log="$E2E_TMP/idle-calls.log"
LANTOSHUT_MOCK_IDLE=mutter e2e_spawn idle-monitor /usr/bin/python3 -m dbusmock --session \
    --template "$templates/idle_monitor.py" -l "$idle_log"
e2e_poll 20 _name_up org.gnome.Mutter.IdleMonitor || e2e_fail "the mock idle monitor did not come up"

# The user last touched the desktop MS milliseconds ago.
set_idle()
{
    gdbus call --session --dest org.gnome.Mutter.IdleMonitor \
        --object-path /org/gnome/Mutter/IdleMonitor/Core \
        --method org.gnome.Mutter.IdleMonitor.SetIdletime "uint64 $1" >/dev/null ||
        e2e_fail "cannot set the mocked idle time"
}

stop_app()
{
    kill -TERM "$1" 2>/dev/null || true
    e2e_wait_pid "$1" 10 || kill -KILL "$1" 2>/dev/null || true
}

has_balloon() { [ -n "$(e2e_balloons "$1")" ]; }

# --- 1. No portal: one note, no grab ----------------------------------------
e2e_store FastKey 0ch 1
e2e_store FastKey 0co Ctrl
e2e_store FastKey 0tx 1

e2e_spawn app-without-portal "$E2E_APP"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_weston_window_shown "$title" "$pid" || e2e_fail "the main window did not show under weston"
e2e_poll 15 has_balloon "$pid" || e2e_fail "no balloon about the missing hotkeys"
e2e_screenshot first-start-window "$(e2e_weston_windows "$title" "$pid" | head -n 1)"
e2e_screenshot hotkeys-note "$(e2e_balloons "$pid" | head -n 1)"
[ "$("$E2E_REG" query HKLM "$main_key" HotKeyNote)" = 1 ] ||
    e2e_fail "the store does not remember that the note was given"
# Ctrl+1 (Control is mask 4): nobody holds it on XWayland.
e2e_expect_grabs "free" 4:1
stop_app "$pid"

# --- 2. With the portal and the idle monitor --------------------------------
portal_log="$E2E_TMP/portal-calls.log"
e2e_spawn portal /usr/bin/python3 -m dbusmock --session \
    --template "$templates/global_shortcuts.py" -l "$portal_log"
e2e_poll 20 _name_up org.freedesktop.portal.Desktop || e2e_fail "the mock portal did not come up"

# A daily shutdown after one minute without input, no warning card.
e2e_store Main IsPromt 0
e2e_store Main FreeTime 60
e2e_store Shut Op1 False
e2e_store Shut Op2 False
e2e_store Shut Op3 False
e2e_store Shut Op4 True
e2e_store Shut TxtTime 1
e2e_store Shut Style 0
e2e_store Shut IsEveryday 1

set_idle 0
e2e_spawn app "$E2E_APP"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "the program docked no tray icon"

bound() { grep -q 'BindShortcuts.*hotkey-1.*CTRL+1' "$portal_log" 2>/dev/null; }
e2e_poll 15 bound || e2e_fail "the hotkey was not bound through the portal"
session=$(grep -o "/org/freedesktop/portal/desktop/session/[A-Za-z0-9_/]*" "$portal_log" | head -n 1)
[ -n "$session" ] || e2e_fail "no portal session was opened"
e2e_expect_grabs "free" 4:1
! e2e_weston_window_shown "$title" "$pid" || e2e_fail "a later start did not stay in the tray"

gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.portal.GlobalShortcuts \
    Activated 'osta{sv}' "[<objectpath '$session'>, <'hotkey-1'>, <uint64 7>, <@a{sv} {}>]" \
    >/dev/null || e2e_fail "the mock portal could not report the key press"
e2e_poll 10 e2e_weston_window_shown "$title" "$pid" ||
    e2e_fail "the portal's Activated did not bring up the main window"
e2e_screenshot restored-by-portal-hotkey "$(e2e_weston_windows "$title" "$pid" | head -n 1)"

# The idle countdown runs: without input it would act a minute after the
# start. Input 20 s in puts it back to the full minute.
powered_off() { grep -q 'PowerOff' "$calls" 2>/dev/null; }
sleep 20
! powered_off || e2e_fail "powered off before any minute had passed"
set_idle 0
input_at=$(date +%s.%N)
e2e_log "input on the desktop at $(date +%T)"
e2e_poll 90 powered_off || e2e_fail "the idle countdown never acted"
at=$(awk '/PowerOff/ { print $1; exit }' "$calls")
after=$(awk -v at="$at" -v input="$input_at" 'BEGIN { printf "%d", at - input }')
e2e_log "PowerOff ${after} s after the input"
# A minute and a tick after the input, give or take the watcher's second.
[ "$after" -ge 58 ] && [ "$after" -le 64 ] ||
    e2e_fail "PowerOff came $after s after the input, not about 61"
grep -q 'GetIdletime' "$idle_log" || e2e_fail "the idle monitor was never asked"
stop_app "$pid"
e2e_log "passed"
