#!/usr/bin/env bash
# A daily shutdown after one minute without input, on the test desktop. The
# real program re-arms it at start-up; while the pointer moves every half
# second for well over a minute nothing happens. Once the pointer rests, the
# warning card comes 30 seconds later; one move while the card is up puts
# the count back to the full minute, the card runs down its own seconds and
# closes, and a minute after that move logind - python-dbusmock's, on the
# private system bus - is asked to power off, exactly once.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs

idle=60    # seconds without input before the action
busy=75    # seconds of moving the pointer

e2e_desktop_start

calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"

# --- The store: a later run with a daily shutdown on idle time -----------
e2e_store First Main Yes
e2e_store Main IsPromt 1
e2e_store Main FreeTime "$idle"
e2e_store Shut Op1 False
e2e_store Shut Op2 False
e2e_store Shut Op3 False
e2e_store Shut Op4 True
e2e_store Shut TxtTime $((idle / 60))
e2e_store Shut Style 0
e2e_store Shut IsEveryday 1

e2e_spawn app "$E2E_APP"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "the program docked no tray icon"
e2e_screenshot started

powered_off() { e2e_powered_off "$calls"; }
card_shown() { e2e_warning_card_shown "$pid"; }
card_gone() { ! card_shown; }

# A real move each time: the two points alternate, since a move to where
# the pointer already is does not count as input.
x=400
move()
{
    x=$((x == 400 ? 401 : 400))
    xdotool mousemove "$x" 300
}
# When the X server saw the last input that came after $1, which is what the
# program's idle watcher reads too.
input_seen_at()
{
    e2e_x_last_input "$1" || e2e_fail "the X server's idle time cannot be read"
}

# --- Working: the pointer moves every half second ------------------------
e2e_log "moving the pointer every 0.5 s for $busy s"
end=$(($(date +%s) + busy))
while [ "$(date +%s)" -lt "$end" ]; do
    move
    sleep 0.5
    ! powered_off || e2e_fail "logind was asked to power off while the pointer moved"
    card_gone || e2e_fail "the warning card came while the pointer moved"
done
rested_at=$(input_seen_at 0)
rested_at=${rested_at%.*}
e2e_running "$pid" || e2e_fail "the program ended by itself"

# --- Resting: the warning card 30 seconds after the last move ------------
e2e_poll $((idle - 30 + 5)) card_shown || e2e_fail "no warning card after the pointer rested"
card_at=$(date +%s)
after=$((card_at - rested_at))
if [ "$after" -lt 28 ] || [ "$after" -gt 32 ]; then
    e2e_fail "the warning card came $after s after the last move, not 30"
fi
sleep 4
e2e_screenshot warning-card

# --- One move while the card is up ----------------------------------------
asked=${EPOCHREALTIME}
move
moved_at=$(input_seen_at "$asked")
e2e_log "the pointer moved once while the card was up; the X server saw it $(awk -v a="$asked" -v m="$moved_at" 'BEGIN { printf "%d", (m - a) * 1000 }') ms after the script asked"
# The card goes on with its own thirty seconds and closes; nothing is done.
e2e_poll 40 card_gone || e2e_fail "the warning card did not close by itself"
closed_after=$(($(date +%s) - card_at))
if [ "$closed_after" -lt 28 ] || [ "$closed_after" -gt 33 ]; then
    e2e_fail "the warning card closed $closed_after s after it came, not 30"
fi
! powered_off || e2e_fail "logind was asked to power off when the card closed"
e2e_screenshot card-closed

# --- A minute after that move: the action, exactly once ------------------
e2e_expect_one_poweroff "$calls" $((idle + 10))
# The watcher sees the move within a second; the count of 60 then acts on
# its 61st tick.
after_ms=$(awk -v at="$E2E_POWEROFF_AT" -v moved="$moved_at" 'BEGIN { printf "%d", (at - moved) * 1000 }')
e2e_log "PowerOff ${after_ms} ms after the last move"
if [ "$after_ms" -lt $(((idle - 1) * 1000)) ] || [ "$after_ms" -gt $(((idle + 3) * 1000)) ]; then
    e2e_fail "PowerOff came ${after_ms} ms after the last move, not about $idle s"
fi
e2e_running "$pid" || e2e_fail "the program ended by itself"
e2e_log "passed"
