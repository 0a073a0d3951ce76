#!/usr/bin/env bash
# How often the program wakes while it waits, on a
# private X desktop (the one the end-to-end tests use), with the mock logind
# on a private system bus so that no power action can reach the machine:
#   (a) nothing enabled: no desktop clock or note, no forbidden window, no
#       countdown;
#   (b) the same with all four forbidden windows of the period shutdown
#       enabled, none of them now;
#   (c) a timed shutdown counting down an hour, armed through the command
#       line (`lantoshut --shutdown --in 60`, in minutes);
#   (d) the default start: the desktop clock (which ticks every second, its
#       job) and the note open, as the first start's defaults have them;
#   (e) the same with the main window shown as well (its clock and labels
#       tick every second too).
# Last, the floor: bare_qt_timer, a Qt program on the same desktop that
# does nothing, the same with a 50 ms timer (what the period checker
# used to cost) and with a 1 s timer that paints nothing (the floor of a
# clock).
#
# Each figure: wake-ups per second (voluntary context switches of all
# threads), % of a core (scheduler run time and utime+stime), and which
# threads woke.
#
# Usage: bench/wakeups.sh [BIN_DIR]   (default build/bin)
# Environment: IDLE_SECONDS (60): the length of each window;
#              CASES ("a b c d e floor"): which of them to measure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/bin}
app="$bin/lantoshut"
reg="$bin/lantoshut-reg"
idle_seconds=${IDLE_SECONDS:-60}
cases=" ${CASES:-a b c d e floor} "
title="岚拓关机助手"
for tool in "$app" "$reg"; do
    [ -x "$tool" ] || { echo "no $tool; build first" >&2; exit 1; }
done

# shellcheck source=../tests/e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
# shellcheck source=../tests/e2e/logind.sh
source "$root/tests/e2e/logind.sh"
# shellcheck source=idle_lib.sh
source "$root/bench/idle_lib.sh"
E2E_REG=$reg

e2e_desktop_start
e2e_start_logind "$E2E_TMP/logind-calls.log"

wanted() { [[ $cases == *" $1 "* ]]; }

declare -A figures
labels=()

# Idle figures of the running process PID under LABEL, SETTLE seconds after
# the last change: a start shows its balloon for 10 s and takes the first
# turns of its timers; a stored change settles in moments.
measure()
{
    local pid=$1 label=$2 settle=$3
    sleep "$settle"
    xdotool mousemove 5 795 # away from the note and the clock
    e2e_log "measuring '$label' for ${idle_seconds}s"
    idle_window "$pid" "$idle_seconds"
    figures[$label.wakeups]=$IDLE_WAKEUPS
    figures[$label.cpu_sched]=$IDLE_CPU_SCHED
    figures[$label.cpu_stat]=$IDLE_CPU_STAT
    figures[$label.threads]=$IDLE_THREADS
    labels+=("$label")
}

stop_app()
{
    kill -TERM "$1" 2>/dev/null || true
    e2e_wait_pid "$1" 10 || true
}

start_in_tray()
{
    e2e_spawn "$1" "$app"
    E2E_APP_PID=$E2E_LAST_PID
    e2e_poll 30 e2e_has_tray_icon "$E2E_APP_PID" || e2e_fail "no tray icon"
}

# --- A first start writes the default settings --------------------------------
e2e_spawn first "$app"
pid=$E2E_LAST_PID
e2e_wait_window "$title" "$pid" 30 >/dev/null || e2e_fail "no main window at the first start"
stop_app "$pid"

# --- (a) Hidden in the tray, nothing enabled ----------------------------------
if wanted a || wanted b || wanted c; then
e2e_store Main IsClock 0
e2e_store Main IsDesk 0
start_in_tray plain
pid=$E2E_APP_PID
wanted a && measure "$pid" a 15

# --- (b) Four forbidden windows enabled, none of them now ----------------------
# Saved while the program runs, as the period dialog or lantoshut-reg would.
# Each starts an hour or more from now and lasts half an hour.
now_s=$(date +%s)
for n in 1 2 3 4; do
    from=$((now_s + n * 3600 + 600))
    e2e_store Part "Start$n" "$(date -d "@$from" '+%-H:%M:%S')"
    e2e_store Part "End$n" "$(date -d "@$((from + 1800))" '+%-H:%M:%S')"
    e2e_store Part "check$n" 1
done
wanted b && measure "$pid" b 3
for n in 1 2 3 4; do
    e2e_store Part "check$n" 0
done

# --- (c) A timed shutdown an hour away -----------------------------------------
"$app" --shutdown --in 60 >/dev/null || e2e_fail "--shutdown --in 60 ended with $?"
wanted c && measure "$pid" c 3
"$app" --cancel >/dev/null 2>&1 || true
stop_app "$pid"
! e2e_powered_off "$E2E_TMP/logind-calls.log" || e2e_fail "logind was asked to power off"
fi

# --- (d) The default start: the desktop clock and note open --------------------
if wanted d || wanted e; then
e2e_store Main IsClock 1
e2e_store Main IsDesk 1
start_in_tray tools
pid=$E2E_APP_PID
e2e_wait_window "桌面时钟" "$pid" 30 >/dev/null || e2e_fail "no desktop clock"
e2e_wait_window "桌面便签" "$pid" 30 >/dev/null || e2e_fail "no desktop note"
wanted d && measure "$pid" d 15

# --- (e) The same with the main window shown ------------------------------------
# A second start brings the running program's window up, as the menu entry does.
"$app" >/dev/null 2>&1 || true
e2e_wait_window "$title" "$pid" 30 >/dev/null || e2e_fail "no main window"
wanted e && measure "$pid" e 3
stop_app "$pid"
fi

# --- The floor ------------------------------------------------------------------
if wanted floor && [ -x "$bin/bare_qt_timer" ]; then
    e2e_spawn floor "$bin/bare_qt_timer" 0
    measure "$E2E_LAST_PID" floor 3
    stop_app "$E2E_LAST_PID"
    e2e_spawn floor50 "$bin/bare_qt_timer" 50
    measure "$E2E_LAST_PID" floor50 3
    stop_app "$E2E_LAST_PID"
    e2e_spawn floor1000 "$bin/bare_qt_timer" 1000
    measure "$E2E_LAST_PID" floor1000 3
    stop_app "$E2E_LAST_PID"
fi

echo
echo "=== LantoShut wake-ups, ${idle_seconds}s each" \
    "($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)) ==="
printf '%-52s %10s %10s %10s\n' "" "wake-ups/s" "% (sched)" "% (ticks)"
for label in "${labels[@]}"; do
    case $label in
    a) what="(a) nothing enabled               aim <= 0.5, 0.02 %" ;;
    b) what="(b) four forbidden windows        aim <= 0.5, 0.02 %" ;;
    c) what="(c) countdown running             aim <= 1.5" ;;
    d) what="(d) default start: clock and note aim <= 1.2, 0.03 %" ;;
    e) what="(e) and the main window shown     aim 0.1 %" ;;
    floor) what="bare Qt program, no timer         (the floor)" ;;
    floor50) what="bare Qt program, 50 ms timer" ;;
    floor1000) what="bare Qt program, 1 s timer      (a clock's floor)" ;;
    esac
    printf '%-52s %10s %10s %10s\n' "$what" "${figures[$label.wakeups]}" \
        "${figures[$label.cpu_sched]}" "${figures[$label.cpu_stat]}"
    printf '    threads that woke: %s\n' "${figures[$label.threads]:-none}"
done
