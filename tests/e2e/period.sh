#!/usr/bin/env bash
# Period shutdown on the test desktop: the store holds an enabled forbidden
# window around the present time; the real program, started in it, asks
# logind (python-dbusmock's, on the private system bus) to power off at
# once, and while the mock leaves the machine running asks again every few
# seconds - never twenty times a second. Saved unticked, it stops asking.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs

e2e_desktop_start
calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"
powered_off_count() { grep -c PowerOff "$calls" 2>/dev/null || true; }

# Not across midnight: the window, a minute back to two ahead, must fit
# into today.
of_day=$((10#$(date +%H) * 3600 + 10#$(date +%M) * 60 + 10#$(date +%S)))
if [ "$of_day" -lt 70 ] || [ $((of_day + 130)) -ge 86400 ]; then
    e2e_log "waiting for midnight to be far enough"
    sleep $(((86400 + 70 - of_day) % 86400))
fi

e2e_store First Main Yes
now=$(date +%s)
e2e_store Part Start3 "$(date -d "@$((now - 60))" '+%-H:%M:%S')"
e2e_store Part End3 "$(date -d "@$((now + 120))" '+%-H:%M:%S')"
e2e_store Part check3 1

e2e_spawn app "$E2E_APP"
pid=$E2E_LAST_PID
started=$(date +%s)
e2e_poll 30 bash -c "grep -q PowerOff '$calls'" || e2e_fail "logind was never asked to power off"
e2e_log "first PowerOff $(($(date +%s) - started)) s after the start"
e2e_screenshot asked

# Twelve seconds inside the window: a request every five seconds or so.
sleep 12
count=$(powered_off_count)
e2e_log "PowerOff calls after 12 s: $count"
if [ "$count" -lt 3 ] || [ "$count" -gt 4 ]; then
    e2e_fail "PowerOff was asked $count times in 12 s, not every 5 s"
fi
grep -q -E 'PowerOff (False|false)$' "$calls" || e2e_fail "PowerOff was not asked with interactive=false"

# Saved unticked: the next tick leaves the window alone.
e2e_store Part check3 0
sleep 1
count=$(powered_off_count)
sleep 7
[ "$(powered_off_count)" -eq "$count" ] || e2e_fail "PowerOff was asked after the window was unticked"
e2e_running "$pid" || e2e_fail "the program ended"
e2e_log "passed"
