#!/usr/bin/env bash
# The program in a real XFCE session (xfce4-session with its panel): the
# autostart entry starts it at login, in the tray; a saved session does
# not hold it, so the next login starts it once, from the autostart entry
# alone; a copy that a session manager or the autostart entry starts while
# one runs leaves without bringing the window up.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
title="岚拓关机助手"
start_timeout=30

e2e_desktop_start --no-tray
e2e_status_panel_settings

# The session: only the panel besides what the machine starts at every
# login; saved when the user logs out, with no question asked.
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-session.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="FailsafeSessionName" type="string" value="Failsafe"/>
    <property name="SaveOnExit" type="bool" value="true"/>
    <property name="AutoSave" type="bool" value="false"/>
    <property name="PromptOnLogout" type="bool" value="false"/>
  </property>
  <property name="sessions" type="empty">
    <property name="Failsafe" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="1"/>
      <property name="Client0_Command" type="array">
        <value type="string" value="xfce4-panel"/>
      </property>
      <property name="Client0_Priority" type="int" value="25"/>
      <property name="Client0_PerScreen" type="bool" value="false"/>
    </property>
  </property>
</channel>
EOF

# A later start with no desktop tools, started with the session as
# 设置 → 系统设置 → 开机自启动 leaves it (the entry's form is checked where
# it is written).
e2e_store First Main Yes
e2e_store Main IsClock 0
e2e_store Main IsDesk 0
mkdir -p "$XDG_CONFIG_HOME/autostart"
printf '[Desktop Entry]\nType=Application\nName=LantoShut\nExec="%s" --tray\nTerminal=false\n' \
    "$app" >"$XDG_CONFIG_HOME/autostart/lantoshut.desktop"

# The programs of this test's session: other tests may run the program too.
ours()
{
    local pid
    for pid in $(pgrep -x lantoshut 2>/dev/null); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" &&
            echo "$pid"
    done
    return 0
}
running_once() { [ "$(ours | wc -l)" -eq 1 ]; }
none_running() { [ -z "$(ours)" ]; }
# Docked in the panel: as a StatusNotifier item, or as an XEmbed icon when
# the program came before the panel.
settled() { running_once && e2e_has_status_icon; }
no_window() { [ -z "$(e2e_windows "$title")" ]; }
session_file() { find "$XDG_CACHE_HOME/sessions" -type f -name 'xfce4-session-*' 2>/dev/null | head -n 1; }

login()
{
    e2e_spawn "session-$1" xfce4-session
    session=$E2E_LAST_PID
    e2e_poll "$start_timeout" settled || {
        e2e_screenshot "login-$1"
        e2e_fail "login $1: the program did not start once into the panel ($(ours | wc -l) running)"
    }
    # A window wrongly shown takes a moment to appear.
    sleep 1.5
    e2e_screenshot "login-$1"
    running_once || e2e_fail "login $1: the program runs $(ours | wc -l) times"
    no_window || e2e_fail "login $1: the main window came up"
}

# --- First login: the autostart entry starts it, in the tray ------------------
login 1
pid=$(ours)

# --- Starts while it runs, meant to stay in the tray -------------------------
for start in "--tray" "-session 1a2b3c-restored"; do
    # shellcheck disable=SC2086 # the options are words
    e2e_spawn "start-$start" "$app" $start
    status=0
    e2e_wait_pid "$E2E_LAST_PID" 10 || status=$?
    [ "$status" -eq 0 ] || e2e_fail "'lantoshut $start' while one runs ended with status $status"
    sleep 1
    no_window || { e2e_screenshot "shown-by-$start"; e2e_fail "'lantoshut $start' brought the window up"; }
done
[ "$(ours)" = "$pid" ] || e2e_fail "the running program changed"

# --- The session is saved: the program is not in it --------------------------
gdbus call --session --dest org.xfce.SessionManager --object-path /org/xfce/SessionManager \
    --method org.xfce.Session.Manager.Checkpoint "" >/dev/null || e2e_fail "the session could not be saved"
saved_panel() { grep -q '_Program=xfce4-panel$' "$(session_file)" 2>/dev/null; }
e2e_poll 10 saved_panel || e2e_fail "xfce4-session saved no session with the panel in it"
saved_program() { grep -E '^Client[0-9]+_Program=.*lantoshut$' "$(session_file)"; }
! saved_program >/dev/null || e2e_fail "the saved session restarts the program: $(saved_program)"

# --- Log out and in again: it starts once, in the tray -----------------------
gdbus call --session --dest org.xfce.SessionManager --object-path /org/xfce/SessionManager \
    --method org.xfce.Session.Manager.Logout false true >/dev/null || e2e_fail "the logout was refused"
e2e_wait_pid "$session" 20 || true
e2e_poll 15 none_running || e2e_fail "the program outlived the session"
login 2
e2e_log "passed"
