# The test desktop: a private X server with a window manager and a tray
# host, private session and system buses, and temporary XDG folders, so an
# end-to-end test drives the real program without touching the user's
# display, settings or the machine's real system services.
#
# Source this file, then call e2e_desktop_start. Everything it starts is
# stopped by PID when the script exits, however it exits. The temporary
# folder (logs, screenshots, settings) is removed after a passing run and
# kept after a failing one, or always with LANTOSHUT_E2E_KEEP=1.
#
# Needs: Xvfb, openbox, trayer, xdotool, xprop/xwininfo/xdpyinfo,
# imagemagick's import, dbus-daemon; xfce4-panel and gdbus for the
# StatusNotifier panel.

E2E_PIDS=()
E2E_TMP=""
E2E_SCREEN="1280x800x24"
E2E_STEP=0

e2e_log() { printf '[e2e %s] %s\n' "$(date +%H:%M:%S.%3N)" "$*" >&2; }

e2e_fail()
{
    e2e_log "FAIL: $*"
    exit 1
}

# Microseconds on the wall clock.
e2e_now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# Runs "$@" every 0.05 s until it succeeds or TIMEOUT seconds have passed.
e2e_poll()
{
    local timeout=$1
    shift
    local deadline=$(($(e2e_now_us) + timeout * 1000000))
    until "$@"; do
        [ "$(e2e_now_us)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Starts a background process that the desktop owns and stops at exit.
# Output goes to $E2E_TMP/NAME.log; the PID is left in E2E_LAST_PID.
e2e_spawn()
{
    local name=$1
    shift
    "$@" >"$E2E_TMP/$name.log" 2>&1 &
    E2E_LAST_PID=$!
    E2E_PIDS+=("$E2E_LAST_PID")
}

# True while PID runs (a zombie child that has ended counts as ended).
e2e_running()
{
    local state
    state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != "Z" ] && [ "$state" != "X" ]
}

e2e_not_running() { ! e2e_running "$1"; }

# Waits up to TIMEOUT seconds for PID (a child of this shell) to end and
# returns its exit status, or 124 when it is still running.
e2e_wait_pid()
{
    local pid=$1 timeout=$2
    e2e_poll "$timeout" e2e_not_running "$pid" || return 124
    local status=0
    wait "$pid" 2>/dev/null || status=$?
    return "$status"
}

_e2e_display_free()
{
    [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ]
}

# Xvfb writes its PID into the lock file once it holds the display; if
# another server won a race for the number, the PID there is not ours.
_e2e_xserver_ours()
{
    local pid=$1 display=$2
    e2e_running "$pid" || return 1
    [ "$({ tr -d ' \n' <"/tmp/.X$display-lock"; } 2>/dev/null)" = "$pid" ] || return 1
    xdpyinfo -display ":$display" >/dev/null 2>&1
}

# Up (and ours), or gone: either way there is no point in waiting longer.
_e2e_xserver_up() { _e2e_xserver_ours "$@" || ! e2e_running "$1"; }

_e2e_start_xvfb()
{
    # Numbers well above the ones people pick by hand, starting at a random
    # place so parallel runs rarely try the same one.
    local first=$((200 + RANDOM % 700)) i n
    for ((i = 0; i < 40; i++)); do
        n=$((200 + (first - 200 + i) % 700))
        _e2e_display_free "$n" || continue
        e2e_spawn "xvfb-$n" Xvfb ":$n" -screen 0 "$E2E_SCREEN" -nolisten tcp -noreset
        local pid=$E2E_LAST_PID
        if e2e_poll 10 _e2e_xserver_up "$pid" "$n"; then
            if _e2e_xserver_ours "$pid" "$n"; then
                export DISPLAY=":$n"
                e2e_log "X server :$n (pid $pid)"
                return 0
            fi
        fi
        # Lost a race for this number or never came up: try the next one.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    e2e_fail "no free X display found"
}

_e2e_write_bus_config()
{
    local file=$1 type=$2 socket=$3
    cat >"$file" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$type</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
EOF
}

# No service directories: nothing from the machine is ever activated on
# these buses, so a notification daemon or a real logind cannot sneak in.
# Leaves the bus address in E2E_BUS_ADDRESS.
_e2e_start_bus()
{
    local type=$1
    local socket="$E2E_TMP/$type-bus.sock"
    _e2e_write_bus_config "$E2E_TMP/$type-bus.conf" "$type" "$socket"
    e2e_spawn "$type-bus" dbus-daemon --config-file="$E2E_TMP/$type-bus.conf" --nofork --nopidfile
    e2e_poll 10 test -S "$socket" || e2e_fail "the private $type bus did not start"
    E2E_BUS_ADDRESS="unix:path=$socket"
}

_e2e_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The tray host is ready once it owns the system tray selection; only then
# does a program see a tray at start-up.
_e2e_tray_ready()
{
    /usr/bin/python3 - <<'EOF'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0))
sys.exit(0 if owner else 1)
EOF
}

_e2e_stop_all()
{
    local status=$?
    trap - EXIT INT TERM
    local i pid
    # Newest first: the program under test before its tray host, the
    # window manager and the X server.
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[$i]}
        e2e_running "$pid" && kill -TERM "$pid" 2>/dev/null
    done
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[$i]}
        if ! e2e_poll 3 e2e_not_running "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
        if [ "$status" -ne 0 ]; then
            # CI keeps only what the test printed: show what the programs said.
            local log
            for log in "$E2E_TMP"/*.log; do
                [ -s "$log" ] || continue
                echo "--- last lines of $(basename "$log") ---" >&2
                tail -n 20 "$log" >&2
            done
        fi
        if [ "$status" -ne 0 ] || [ "${LANTOSHUT_E2E_KEEP:-0}" = 1 ]; then
            e2e_log "logs and screenshots kept in $E2E_TMP"
        else
            rm -rf "$E2E_TMP"
        fi
    fi
    exit "$status"
}

# The temporary folder, the private XDG folders and the clean-up at exit.
_e2e_session_prepare()
{
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/lantoshut-e2e.XXXXXX")
    trap _e2e_stop_all EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    export HOME="$E2E_TMP/home"
    export XDG_CONFIG_HOME="$E2E_TMP/config"
    export XDG_DATA_HOME="$E2E_TMP/data"
    export XDG_CACHE_HOME="$E2E_TMP/cache"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
    mkdir -p "$E2E_TMP/shots"

    # Nothing of the caller's session may leak in.
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE SESSION_MANAGER DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    export QT_QPA_PLATFORM=xcb
    export NO_AT_BRIDGE=1
}

_e2e_start_buses()
{
    _e2e_start_bus session
    export DBUS_SESSION_BUS_ADDRESS=$E2E_BUS_ADDRESS
    _e2e_start_bus system
    export DBUS_SYSTEM_BUS_ADDRESS=$E2E_BUS_ADDRESS
}

# When the X server last saw keyboard or pointer input, in seconds on the
# wall clock (EPOCHREALTIME's form): now less the server's own idle count,
# which is what the program reads too. On a busy machine the script may note
# the time of its own input late, the server does not. Waits up to 5 s for
# input that came after $1 (an EPOCHREALTIME) to reach the server.
e2e_x_last_input()
{
    /usr/bin/python3 - "$1" <<'EOF'
import ctypes, sys, time
class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xss = ctypes.cdll.LoadLibrary("libXss.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
info = xss.XScreenSaverAllocInfo()
asked = float(sys.argv[1])
deadline = time.time() + 5
while True:
    if not xss.XScreenSaverQueryInfo(display, x11.XDefaultRootWindow(display), info):
        sys.exit(1)
    now = time.time()
    last = now - info.contents.idle / 1000.0
    if last >= asked - 0.05 or now > deadline:
        print("%.6f" % last)
        break
    time.sleep(0.05)
EOF
}

# A tray host on the X display.
_e2e_start_tray()
{
    e2e_spawn trayer trayer --edge top --align right --widthtype pixel --width 80 \
        --heighttype pixel --height 24
    E2E_TRAYER_PID=$E2E_LAST_PID
    e2e_poll 10 _e2e_tray_ready || e2e_fail "trayer did not take the tray"
}

# A tray host started later, as when the user adds a panel with a tray.
e2e_start_tray() { _e2e_start_tray; }

# Ends the tray host, as when the user removes the panel.
e2e_stop_tray()
{
    kill -TERM "$E2E_TRAYER_PID" 2>/dev/null || true
    e2e_poll 5 e2e_not_running "$E2E_TRAYER_PID" || kill -KILL "$E2E_TRAYER_PID" 2>/dev/null || true
    wait "$E2E_TRAYER_PID" 2>/dev/null || true
    e2e_poll 5 _e2e_no_tray || e2e_fail "the tray is still taken after trayer ended"
}

_e2e_no_tray() { ! _e2e_tray_ready; }

# A StatusNotifier panel, as XFCE, KDE Plasma and LXQt have: XFCE's own
# panel with only its status tray, along the top of the screen, and the
# settings daemon it reads that from. It takes XEmbed icons too, but Qt
# puts its icon on the bus whenever a StatusNotifier host is there.
e2e_start_status_panel()
{
    e2e_status_panel_settings
    e2e_spawn xfce4-panel xfce4-panel
    e2e_poll 20 e2e_status_host_ready || e2e_fail "xfce4-panel took no StatusNotifier host role"
}

# The panel's settings and XFCE's settings daemon, for a panel that the test
# or XFCE's session manager starts.
e2e_status_panel_settings()
{
    local xml="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" xfconfd
    mkdir -p "$xml"
    cat >"$xml/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
    xfconfd=$(find /usr/lib -path '*/xfce4/xfconf/xfconfd' 2>/dev/null | head -n 1)
    [ -n "$xfconfd" ] || e2e_fail "xfconfd is not installed (xfconf)"
    # The bus starts nothing by itself here: the daemon comes first.
    e2e_spawn xfconfd "$xfconfd"
    e2e_poll 10 _e2e_bus_name_owned org.xfce.Xfconf || e2e_fail "xfconfd did not start"
}

_e2e_bus_name_owned()
{
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# A property of the StatusNotifier watcher, as gdbus prints it.
_e2e_watcher_property()
{
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}

e2e_status_host_ready() { _e2e_watcher_property IsStatusNotifierHostRegistered | grep -q true; }

# True once process PID's icon is an item the panel holds. The watcher names
# each item by the bus name of its connection, maybe followed by a path.
e2e_has_status_item()
{
    local item owner
    for item in $(_e2e_watcher_property RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"); do
        owner=${item%%/*}
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$owner" 2>/dev/null |
            grep -qx "   uint32 $1" && return 0
    done
    return 1
}

# The centre "X Y" of what the panel shows besides its own face: with one
# icon in it, that icon.
e2e_status_icon_centre()
{
    local strip="$E2E_TMP/panel-strip.png" box w h x y
    import -window root -crop 1280x26+0+0 +repage "$strip" 2>/dev/null || return 1
    box=$(convert "$strip" -fuzz 8% -trim -format '%@' info: 2>/dev/null) || return 1
    # WxH+X+Y; a panel with nothing on it leaves no box.
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    [ "$w" -gt 4 ] && [ "$w" -lt 64 ] && [ "$h" -gt 4 ] || return 1
    echo "$((x + w / 2)) $((y + h / 2))"
}

e2e_has_status_icon() { e2e_status_icon_centre >/dev/null; }

# Starts the whole desktop and points this shell's environment at it.
# --no-tray: a desktop without a tray (GNOME Shell as it comes); the test
# may start one later with e2e_start_tray.
e2e_desktop_start()
{
    _e2e_session_prepare
    _e2e_start_xvfb
    _e2e_start_buses
    e2e_spawn openbox openbox --sm-disable
    e2e_poll 10 _e2e_wm_ready || e2e_fail "openbox did not start"
    if [ "${1:-}" != --no-tray ]; then
        _e2e_start_tray
    fi
    e2e_log "desktop ready in $E2E_TMP"
}

# The managed, visible top-level windows called exactly NAME (optionally of
# process PID), one id a line. Tray icons, balloons and menus are not managed
# by the window manager, so a program's tray icon never counts as its window.
e2e_windows()
{
    local name=$1 pid=${2:-} w
    for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$name" ] || continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        if [ -n "$pid" ] && [ "$(xdotool getwindowpid "$w" 2>/dev/null)" != "$pid" ]; then
            continue
        fi
        printf '%d\n' "$w"
    done
}

e2e_window_shown() { [ -n "$(e2e_windows "$@")" ]; }

_e2e_shown_or_gone() { e2e_window_shown "$1" "$2" || ! e2e_running "$2"; }

# Waits up to TIMEOUT seconds for a window NAME of process PID to be shown
# and prints its id; gives up at once when the process ends.
e2e_wait_window()
{
    local name=$1 pid=$2 timeout=$3
    e2e_poll "$timeout" _e2e_shown_or_gone "$name" "$pid" || return 1
    e2e_running "$pid" || { e2e_log "process $pid has ended"; return 1; }
    e2e_windows "$name" "$pid" | head -n 1
}

# The centre "X Y" of the tray icon that process PID has docked in trayer,
# from the geometry of its window inside trayer's panel.
e2e_tray_icon_centre()
{
    local pid=$1 panel w
    panel=$(xdotool search --all --pid "$E2E_TRAYER_PID" --name '^panel$' 2>/dev/null | head -n 1)
    # Never hand xwininfo an empty id: it would wait for a mouse click.
    [ -n "$panel" ] || return 1
    for w in $(xwininfo -id "$panel" -tree 2>/dev/null | awk '/^ +0x/ { print $1 }'); do
        [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] || continue
        xwininfo -id "$w" 2>/dev/null | awk '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width:/ { w = $NF } /Height:/ { h = $NF }
            END { if (w > 0) { printf "%d %d\n", x + w / 2, y + h / 2; exit 0 } exit 1 }'
        return
    done
    return 1
}

e2e_has_tray_icon() { e2e_tray_icon_centre "$1" >/dev/null; }

# The card's title names what it shows: a warning or a reminder.
E2E_CARD_TITLE='^(温馨提示|消息提醒)$'

# The id of the warning card that process PID shows, if any.
e2e_warning_card()
{
    local ids
    ids=$(xdotool search --all --onlyvisible --pid "$1" --name "$E2E_CARD_TITLE" 2>/dev/null) || return 0
    echo "${ids%%$'\n'*}"
}

e2e_warning_card_shown() { [ -n "$(e2e_warning_card "$1")" ]; }

# Number of visible windows of process PID, managed or not (menus count).
e2e_visible_window_count()
{
    xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l
}

# Saves the screen, or only window WINDOW, as shots/NN-NAME.png in the
# temporary folder.
e2e_screenshot()
{
    E2E_STEP=$((E2E_STEP + 1))
    local file
    file=$(printf '%s/shots/%02d-%s.png' "$E2E_TMP" "$E2E_STEP" "$1")
    import -window "${2:-root}" "$file" 2>/dev/null || e2e_log "screenshot $1 failed"
    e2e_log "screenshot $file"
}

# True while process PID shows a popup menu: a visible override-redirect
# window straight on the root window that is not a tool tip or balloon.
e2e_popup_shown()
{
    local w info
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        info=$(xwininfo -children -id "$w" 2>/dev/null; xwininfo -id "$w" 2>/dev/null)
        grep -q 'Parent window id: .*(the root window)' <<<"$info" || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
        return 0
    done
    return 1
}

# The balloons (tool-tip windows) that process PID shows, one id a line.
e2e_balloons()
{
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && echo "$w"
    done
}

e2e_no_balloon() { [ -z "$(e2e_balloons "$1")" ]; }

# Clicks away the balloons that process PID shows; true once none is left.
# Balloons come one after the other, and clicking one away brings the next.
_e2e_click_balloons_away()
{
    local pid=$1 w X Y WIDTH HEIGHT
    for w in $(e2e_balloons "$pid"); do
        eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
        sleep 0.2
    done
    e2e_no_balloon "$pid"
}

# Opens the tray menu of process PID. A balloon points at the tray icon with
# its tip over the icon's middle, where a click only closes the balloon, so
# the balloons are clicked away first.
e2e_open_tray_menu()
{
    local pid=$1 x y
    e2e_poll 10 _e2e_click_balloons_away "$pid" || e2e_fail "a balloon stays in front of the tray icon"
    read -r x y < <(e2e_tray_icon_centre "$pid")
    [ -n "${y:-}" ] || e2e_fail "no tray icon of $pid in trayer"
    xdotool mousemove "$x" "$y" click 3
    e2e_poll 10 e2e_popup_shown "$pid" || e2e_fail "right-click on the tray icon opened no menu"
}

# Ends process PID through its tray menu's 退出程序(&E) and checks that it
# left within 10 s with status 0.
e2e_exit_through_tray_menu()
{
    local pid=$1 status=0
    e2e_open_tray_menu "$pid"
    xdotool key e
    e2e_wait_pid "$pid" 10 || status=$?
    [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status after 退出程序"
}

# The program under test and the store tool from LANTOSHUT_BIN_DIR, in
# E2E_APP and E2E_REG.
e2e_programs()
{
    local bin=${LANTOSHUT_BIN_DIR:?LANTOSHUT_BIN_DIR names the folder with lantoshut and lantoshut-reg}
    E2E_APP="$bin/lantoshut"
    E2E_REG="$bin/lantoshut-reg"
    [ -x "$E2E_APP" ] || e2e_fail "$E2E_APP is not built"
    [ -x "$E2E_REG" ] || e2e_fail "$E2E_REG is not built"
}

# Stores TEXT as value NAME of Software\LantoShut\KEY through the store
# tool, creating the key when it is missing: as a dialog of an earlier run
# would have left it.
e2e_store()
{
    "$E2E_REG" create HKLM "Software\\LantoShut\\$1" || e2e_fail "cannot create $1 (exit $?)"
    "$E2E_REG" set HKLM "Software\\LantoShut\\$1" "$2" "$3" || e2e_fail "cannot set $1\\$2 (exit $?)"
}

# What another X client finds when it tries to grab each combination
# "MODMASK:KEYSYM" on the root window under every lock state: "taken" (held
# by someone, under all four), "free" (under none) or "partly".
e2e_grab_states()
{
    /usr/bin/python3 - "$@" <<'PYEOF'
import ctypes, sys
from ctypes import c_int, c_uint, c_ulong, c_void_p, c_char_p, c_ubyte

class XErrorEvent(ctypes.Structure):
    _fields_ = [("type", c_int), ("display", c_void_p), ("resourceid", c_ulong),
                ("serial", c_ulong), ("error_code", c_ubyte), ("request_code", c_ubyte),
                ("minor_code", c_ubyte)]

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XDefaultRootWindow.restype = c_ulong
x.XDefaultRootWindow.argtypes = [c_void_p]
x.XStringToKeysym.restype = c_ulong
x.XStringToKeysym.argtypes = [c_char_p]
x.XKeysymToKeycode.restype = c_ubyte
x.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
x.XGrabKey.argtypes = [c_void_p, c_int, c_uint, c_ulong, c_int, c_int, c_int]
x.XUngrabKey.argtypes = [c_void_p, c_int, c_uint, c_ulong]
x.XSync.argtypes = [c_void_p, c_int]
HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, ctypes.POINTER(XErrorEvent))
errors = []
handler = HANDLER(lambda d, e: errors.append(e.contents.error_code) or 0)
x.XSetErrorHandler(handler)

display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)
LOCK, NUM_LOCK = 2, 16
states = []
for combo in sys.argv[1:]:
    mods, name = combo.split(":")
    code = x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode()))
    taken = 0
    for lock in (0, LOCK, NUM_LOCK, LOCK | NUM_LOCK):
        del errors[:]
        x.XGrabKey(display, code, int(mods) | lock, root, 1, 1, 1)
        x.XSync(display, 0)
        if errors:
            taken += 1
        else:
            x.XUngrabKey(display, code, int(mods) | lock, root)
            x.XSync(display, 0)
    states.append({0: "free", 4: "taken"}.get(taken, "partly"))
print(" ".join(states))
PYEOF
}

e2e_expect_grabs()
{
    local expected=$1 actual
    shift
    actual=$(e2e_grab_states "$@")
    [ "$actual" = "$expected" ] || e2e_fail "grabs of $*: '$actual', expected '$expected'"
}
