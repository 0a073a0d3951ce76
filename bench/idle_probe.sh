#!/usr/bin/env bash
# What the running app costs the machine, measured on a private X desktop
# (the one the end-to-end tests use):
#   - start-up: median time from exec to the first-start window being mapped,
#     each start with fresh settings so the window shows;
#   - idle, with the main window shown, with the app in the tray with the
#     desktop clock and note open (as the defaults have it) and without them
#     (what the two cost is the difference), and in the
#     tray with all four forbidden windows of the period shutdown enabled
#     (none of them now), so the 50 ms checker also reads and compares their
#     times: CPU from /proc/PID/stat utime+stime (and the finer schedstat run
#     time), peak RSS (VmHWM), wake-ups (voluntary context switches of all
#     threads), and the system calls of a shorter strace -c -f window.
#
# Last, the same idle figures of bare_qt_timer, a Qt program that only wakes
# every 50 ms: the floor the tray figures stand on.
#
# Usage: bench/idle_probe.sh [BIN_DIR]   (default build/bin)
# Environment: IDLE_SECONDS (60), STRACE_SECONDS (20), STARTS (5).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/bin}
app="$bin/lantoshut"
reg="$bin/lantoshut-reg"
idle_seconds=${IDLE_SECONDS:-60}
strace_seconds=${STRACE_SECONDS:-20}
starts=${STARTS:-5}
title="岚拓关机助手"
for tool in "$app" "$reg"; do
    [ -x "$tool" ] || { echo "no $tool; build first" >&2; exit 1; }
done

# shellcheck source=../tests/e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
e2e_desktop_start

# shellcheck source=idle_lib.sh
source "$root/bench/idle_lib.sh"
run=0

# Fresh settings and runtime folders, so the next start is a first start.
# The font cache stays, as on a user's machine.
fresh_settings()
{
    run=$((run + 1))
    export XDG_CONFIG_HOME="$E2E_TMP/run$run/config"
    export XDG_DATA_HOME="$E2E_TMP/run$run/data"
    export XDG_RUNTIME_DIR="$E2E_TMP/run$run/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
}

clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' || true; }

# The window manager lists a window as it takes it on, and maps it a moment
# later; one cheap command a poll keeps the polls a few ms apart. The first
# start also opens the desktop note and clock: the main window is the one
# that counts.
wait_new_window_mapped()
{
    local before=$1 deadline=$(($(e2e_now_us) + 30000000)) w="" c
    while [ -z "$w" ]; do
        [ "$(e2e_now_us)" -lt "$deadline" ] || return 1
        if [ "$(clients | wc -l)" -gt "$before" ]; then
            for c in $(clients | tail -n +$((before + 1))); do
                [ "$(xdotool getwindowname "$c" 2>/dev/null)" = "$title" ] && w=$c
            done
        fi
        [ -n "$w" ] || sleep 0.002
    done
    until xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; do
        [ "$(e2e_now_us)" -lt "$deadline" ] || return 1
        sleep 0.002
    done
}

stop_app()
{
    kill -TERM "$1" 2>/dev/null || true
    e2e_wait_pid "$1" 10 || true
}

declare -A figures

# Idle figures of the running process PID under the name LABEL.
measure_idle()
{
    local pid=$1 label=$2
    sleep 3 # let the start-up settle (fonts, first paints, balloon)
    # The pointer away from the note and the clock.
    xdotool mousemove 5 795
    idle_window "$pid" "$idle_seconds"
    figures[$label.cpu_stat]=$IDLE_CPU_STAT
    figures[$label.cpu_sched]=$IDLE_CPU_SCHED
    figures[$label.wakeups]=$(awk -v w="$IDLE_WAKEUPS" 'BEGIN { printf "%.1f", w }')
    figures[$label.hwm]=$(awk -v k="$(hwm_kb "$pid")" 'BEGIN { printf "%.1f", k / 1024 }')

    local trace="$E2E_TMP/strace-$label.txt"
    timeout -s INT "$strace_seconds" strace -c -f -q -p "$pid" -o "$trace" 2>/dev/null || true
    figures[$label.syscalls]=$(awk -v s="$strace_seconds" '$NF == "total" { printf "%.1f", $4 / s }' "$trace")
    figures[$label.polls]=$(awk -v s="$strace_seconds" \
        '$NF == "poll" || $NF == "ppoll" { n += $4 } END { printf "%.1f", n / s }' "$trace")
    echo "--- strace -c -f, $label, ${strace_seconds}s ---"
    sed -n '1,12p' "$trace"
}

# --- Start-up ---------------------------------------------------------------
times=()
for ((i = 1; i <= starts; i++)); do
    fresh_settings
    before=$(clients | wc -l)
    t0=$(e2e_now_us)
    e2e_spawn "start-$i" "$app"
    pid=$E2E_LAST_PID
    wait_new_window_mapped "$before" || e2e_fail "start $i showed no window"
    t1=$(e2e_now_us)
    e2e_window_shown "$title" "$pid" || e2e_fail "start $i mapped a window that is not the main window"
    times+=($(((t1 - t0) / 1000)))
    stop_app "$pid"
done
median_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')

# --- Idle with the main window shown (a first start) -------------------------
fresh_settings
e2e_spawn idle-window "$app"
pid=$E2E_LAST_PID
e2e_wait_window "$title" "$pid" 30 >/dev/null || e2e_fail "no main window"
measure_idle "$pid" window
stop_app "$pid"

# --- Idle in the tray without the desktop clock and note ----------------------
"$reg" set HKLM 'Software\LantoShut\Main' IsClock 0
"$reg" set HKLM 'Software\LantoShut\Main' IsDesk 0
e2e_spawn idle-bare "$app"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "no tray icon"
measure_idle "$pid" bare
stop_app "$pid"
"$reg" set HKLM 'Software\LantoShut\Main' IsClock 1
"$reg" set HKLM 'Software\LantoShut\Main' IsDesk 1

# --- Idle in the tray with them (a later start on the default settings) --------
e2e_spawn idle-tray "$app"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "no tray icon"
e2e_wait_window "桌面时钟" "$pid" 30 >/dev/null || e2e_fail "no desktop clock"
e2e_wait_window "桌面便签" "$pid" 30 >/dev/null || e2e_fail "no desktop note"
measure_idle "$pid" tray

# --- The same, with four forbidden windows enabled, none of them now ----------
# Saved while the app runs: the checker reads them on its next tick. Each
# starts an hour or more from now and lasts half an hour.
now_s=$(date +%s)
for n in 1 2 3 4; do
    from=$((now_s + n * 3600 + 600))
    "$reg" set HKLM 'Software\LantoShut\Part' "Start$n" "$(date -d "@$from" '+%-H:%M:%S')"
    "$reg" set HKLM 'Software\LantoShut\Part' "End$n" "$(date -d "@$((from + 1800))" '+%-H:%M:%S')"
    "$reg" set HKLM 'Software\LantoShut\Part' "check$n" 1
done
measure_idle "$pid" period
stop_app "$pid"

# --- The floor: a bare Qt program that wakes every 50 ms ----------------------
if [ -x "$bin/bare_qt_timer" ]; then
    e2e_spawn idle-floor "$bin/bare_qt_timer"
    measure_idle "$E2E_LAST_PID" floor
    stop_app "$E2E_LAST_PID"
fi

echo
echo "=== LantoShut idle probe ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)) ==="
printf 'start to window mapped, median of %d: %d ms   (each: %s ms; aim <= 500)\n' \
    "$starts" "$median_ms" "${times[*]}"
for label in window bare tray period floor; do
    [ -n "${figures[$label.cpu_stat]:-}" ] || continue
    case $label in
    floor) echo "bare Qt program with a 50 ms timer (the floor), ${idle_seconds}s:" ;;
    bare) echo "idle, tray, no desktop clock or note, ${idle_seconds}s:" ;;
    tray) echo "idle, tray, desktop clock and note open, ${idle_seconds}s:" ;;
    period) echo "idle, tray, clock and note, four forbidden windows enabled, ${idle_seconds}s:" ;;
    *) echo "idle, $label, ${idle_seconds}s:" ;;
    esac
    # The period checker looks at the store 20 times a second whenever the app runs.
    printf '  CPU (utime+stime)      %8s %% of a core   (aim <= 1)\n' "${figures[$label.cpu_stat]}"
    printf '  CPU (schedstat)        %8s %% of a core\n' "${figures[$label.cpu_sched]}"
    printf '  peak RSS (VmHWM)       %8s MB            (aim <= 80)\n' "${figures[$label.hwm]}"
    printf '  wake-ups (vol. ctxsw)  %8s /s\n' "${figures[$label.wakeups]}"
    printf '  syscalls under strace  %8s /s, poll+ppoll %s /s\n' \
        "${figures[$label.syscalls]}" "${figures[$label.polls]}"
done
echo "desktop clock and note together add (tray with them - tray without):"
printf '  CPU (utime+stime)      %8s %% of a core   (aim <= 0.1)\n' \
    "$(awk -v a="${figures[tray.cpu_stat]}" -v b="${figures[bare.cpu_stat]}" 'BEGIN { printf "%.3f", a - b }')"
printf '  CPU (schedstat)        %8s %% of a core   (aim <= 0.1)\n' \
    "$(awk -v a="${figures[tray.cpu_sched]}" -v b="${figures[bare.cpu_sched]}" 'BEGIN { printf "%.4f", a - b }')"
printf '  wake-ups (vol. ctxsw)  %8s /s            (aim <= 2)\n' \
    "$(awk -v a="${figures[tray.wakeups]}" -v b="${figures[bare.wakeups]}" 'BEGIN { printf "%.1f", a - b }')"
printf '  peak RSS with both open %7s MB            (aim <= 50)\n' "${figures[tray.hwm]}"
