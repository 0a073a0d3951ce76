# shellcheck shell=bash
# python-dbusmock's logind template on the test desktop's private system
# bus, so the real program's power actions land in a call log instead of
# on the machine. Source it after desktop.sh and call e2e_start_logind FILE
# after e2e_desktop_start; every call is then a line of FILE:
#   1797120158.023 PowerOff False

_e2e_logind_up()
{
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 2>/dev/null |
        grep -q 'boolean true'
}

e2e_start_logind()
{
    if [ -z "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] || [ -z "${E2E_TMP:-}" ]; then
        e2e_fail "e2e_start_logind needs the test desktop's private system bus"
    fi
    # dbusmock needs the system's python with its gi bindings.
    e2e_spawn logind /usr/bin/python3 -m dbusmock --system --template logind -l "$1"
    e2e_poll 20 _e2e_logind_up || e2e_fail "the mock logind did not come up on the private system bus"
}

# Waits up to TIMEOUT seconds for a PowerOff in the call log FILE, then a
# little longer for anything that must not follow, and checks that logind
# was asked exactly once, not interactively, and for nothing else. Leaves
# the time of the call (as the log gives it) in E2E_POWEROFF_AT.
# True once the call log FILE holds a PowerOff.
e2e_powered_off() { grep -q 'PowerOff' "$1" 2>/dev/null; }

e2e_expect_one_poweroff()
{
    local calls=$1 timeout=$2
    e2e_poll "$timeout" e2e_powered_off "$calls" || e2e_fail "logind was never asked to power off"
    e2e_screenshot after-action
    # Anything else that would come, a second call or another action, comes now.
    sleep 3
    e2e_log "logind calls: $(tr '\n' ';' <"$calls")"
    [ "$(grep -c 'PowerOff' "$calls")" -eq 1 ] || e2e_fail "PowerOff was asked more than once"
    grep -q -E 'PowerOff (False|false)$' "$calls" || e2e_fail "PowerOff was not asked with interactive=false"
    ! grep -q -E 'Reboot|TerminateSession' "$calls" || e2e_fail "logind was asked for another action"
    E2E_POWEROFF_AT=$(awk '/PowerOff/ { print $1; exit }' "$calls")
}
