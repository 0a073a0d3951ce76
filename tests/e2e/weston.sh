# shellcheck shell=bash
# A Wayland test desktop: weston's headless back end with XWayland, the
# same private buses and XDG folders as desktop.sh, and a tray host on the
# XWayland display. The program runs as it does on a Wayland desktop: its
# windows on XWayland, WAYLAND_DISPLAY and XDG_SESSION_TYPE telling it where
# it is. Source desktop.sh first, then call e2e_weston_start.
#
# Needs: weston, xwayland (Debian packages), and what desktop.sh needs.

# weston names the X display it serves in its log once the X socket is up.
_e2e_weston_display()
{
    sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log" | head -n 1
}

_e2e_xwayland_up()
{
    local display
    display=$(_e2e_weston_display)
    [ -n "$display" ] && xdpyinfo -display "$display" >/dev/null 2>&1
}

e2e_weston_start()
{
    command -v weston >/dev/null || e2e_fail "weston is not installed (Debian package weston)"
    command -v Xwayland >/dev/null || e2e_fail "Xwayland is not installed (Debian package xwayland)"
    _e2e_session_prepare
    # weston puts its X socket in the usual folder, which only an X server
    # running as root creates by itself.
    [ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; } ||
        e2e_fail "cannot create /tmp/.X11-unix"

    # Its own socket name in its own runtime folder: no other compositor is
    # reached, and no other client reaches this one.
    export WAYLAND_DISPLAY=lantoshut-e2e
    export XDG_SESSION_TYPE=wayland
    e2e_spawn weston weston --backend=headless-backend.so --xwayland --socket="$WAYLAND_DISPLAY" \
        --width=1280 --height=800 --idle-time=0 --log="$E2E_TMP/weston.log"
    E2E_WESTON_PID=$E2E_LAST_PID
    e2e_poll 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ||
        e2e_fail "weston did not open its Wayland socket"
    # XWayland starts when the first X client connects; xdpyinfo is that.
    e2e_poll 30 _e2e_xwayland_up || e2e_fail "XWayland did not come up under weston"
    DISPLAY=$(_e2e_weston_display)
    export DISPLAY
    e2e_log "weston (pid $E2E_WESTON_PID), XWayland $DISPLAY"

    _e2e_start_buses
    _e2e_start_tray
    e2e_log "Wayland desktop ready in $E2E_TMP"
}

# The visible windows called exactly NAME of process PID, one id a line.
# weston's X window manager keeps no client list, so ask X for the windows
# of the process instead.
e2e_weston_windows()
{
    local name=$1 pid=$2
    xdotool search --all --onlyvisible --pid "$pid" --name "^$name\$" 2>/dev/null || true
}

e2e_weston_window_shown() { [ -n "$(e2e_weston_windows "$@")" ]; }
