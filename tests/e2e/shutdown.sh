#!/usr/bin/env bash
# A daily timed shutdown on the test desktop: the store says "shut down
# every day at a clock time" about 35 seconds ahead; the real program
# starts, brings the schedule back, slides up the warning card 30 seconds
# before, and at the planned second asks logind - python-dbusmock's logind
# on the private system bus - to power off, exactly once.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs

ahead=35

e2e_desktop_start

# --- logind: the mock on the private system bus, logging every call -------
calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"

# --- The store: a later run with a daily shutdown at a clock time ---------
e2e_store First Main Yes
e2e_store Main IsPromt 1

# Whole seconds: the schedule's time of day and the instant it stands for.
planned=$(($(date +%s) + ahead))
e2e_store Shut Time "$(date -d "@$planned" '+%Y/%-m/%-d %-H:%M:%S')"
e2e_store Shut Op1 True
e2e_store Shut Op2 False
e2e_store Shut Op3 False
e2e_store Shut Op4 False
e2e_store Shut Style 0
e2e_store Shut IsEveryday 1
# A countdown of N seconds acts on its (N + 1)th tick: one second after the
# display reads 00:00:00.
due=$((planned + 1))
e2e_log "shutdown planned for $(date -d "@$planned" +%T), due $(date -d "@$due" +%T)"

e2e_spawn app "$E2E_APP"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "the program docked no tray icon"
e2e_screenshot started

powered_off() { e2e_powered_off "$calls"; }

# --- The warning card, 30 seconds before --------------------------------
card_id() { e2e_warning_card "$pid"; }
card_shown() { e2e_warning_card_shown "$pid"; }
e2e_poll $((ahead + 5)) card_shown || e2e_fail "no warning card appeared"
shown_at=$(date +%s)
left=$((due - shown_at))
if [ "$left" -lt 28 ] || [ "$left" -gt 32 ]; then
    e2e_fail "the warning card came $left s before the action, not 30"
fi
sleep 1 # the slide-up takes about half a second
e2e_screenshot warning-card
read -r card_x card_y card_w card_h < <(xwininfo -id "$(card_id)" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
if [ $((card_x + card_w)) -ne "$screen_w" ] || [ $((card_y + card_h)) -ge "$screen_h" ] ||
    [ $((card_y + card_h)) -le $((screen_h - 60)) ]; then
    e2e_fail "the card rests at ${card_w}x${card_h}+${card_x}+${card_y}, not at the bottom right"
fi
! powered_off || e2e_fail "logind was asked to power off before the time"

# --- The action at the planned second, exactly once -----------------------
e2e_expect_one_poweroff "$calls" 40
at=$E2E_POWEROFF_AT
error_ms=$(awk -v at="$at" -v due="$due" 'BEGIN { printf "%d", (at - due) * 1000 }')
e2e_log "PowerOff at $at, due $due: ${error_ms} ms off"
[ "${error_ms#-}" -le 2000 ] || e2e_fail "PowerOff came ${error_ms} ms off the planned second"
# The card ends with the count; the program stays, since the mock shuts
# nothing down.
e2e_poll 5 bash -c "! xdotool search --all --onlyvisible --pid $pid --name '^温馨提示\$' >/dev/null 2>&1" ||
    e2e_fail "the warning card is still up after the action"
e2e_running "$pid" || e2e_fail "the program ended by itself"
e2e_log "passed"
