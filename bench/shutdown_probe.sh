#!/usr/bin/env bash
# What a timed power action costs and how exact it is, measured on the real
# app on a private X desktop with python-dbusmock's logind on a private
# system bus (the desktop of the end-to-end tests):
#
#   cpu       an idle-mode countdown (TmrShut, TmrFree and the panel clock
#             running, nobody touching the keyboard) for CPU_SECONDS (60):
#             CPU from /proc/PID/stat utime+stime and schedstat, wake-ups as
#             voluntary context switches of the main thread and of all
#             threads. Aim: <= 0.2 % of a core, <= 5 wake-ups a second.
#   accuracy  a clock-time shutdown ACCURACY_SECONDS (600) ahead with every
#             other core kept busy: how far the PowerOff call logind receives
#             lies from the planned second. Aim: within 1 s.
#
# Usage: bench/shutdown_probe.sh [cpu|accuracy|all] [BIN_DIR]   (all, build/bin)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what=${1:-all}
bin=${2:-$root/build/bin}
app="$bin/lantoshut"
reg="$bin/lantoshut-reg"
cpu_seconds=${CPU_SECONDS:-60}
accuracy_seconds=${ACCURACY_SECONDS:-600}
for tool in "$app" "$reg"; do
    [ -x "$tool" ] || { echo "no $tool; build first" >&2; exit 1; }
done

# shellcheck source=../tests/e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
# shellcheck source=../tests/e2e/logind.sh
source "$root/tests/e2e/logind.sh"
e2e_desktop_start

calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"

run=0
# Fresh settings for a later start (tray only) with the given Shut values,
# as NAME=TEXT words.
prepare_store()
{
    run=$((run + 1))
    export XDG_CONFIG_HOME="$E2E_TMP/run$run/config"
    mkdir -p "$XDG_CONFIG_HOME"
    local key pair
    for key in First Main Shut; do
        "$reg" create HKLM "Software\\LantoShut\\$key"
    done
    "$reg" set HKLM 'Software\LantoShut\First' Main Yes
    "$reg" set HKLM 'Software\LantoShut\Main' IsPromt 1
    for pair in "$@"; do
        "$reg" set HKLM 'Software\LantoShut\Shut' "${pair%%=*}" "${pair#*=}"
    done
}

start_app()
{
    e2e_spawn "app-$run" "$app"
    app_pid=$E2E_LAST_PID
    e2e_poll 30 e2e_has_tray_icon "$app_pid" || e2e_fail "the app docked no tray icon"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { print n }'; }
# "TID COUNT" lines: voluntary context switches of each thread of PID.
switches()
{
    local t
    for t in /proc/"$1"/task/*; do
        awk -v tid="${t##*/}" '/^voluntary_ctxt_switches/ { print tid, $2 }' "$t/status" 2>/dev/null
    done
}
# Wake-ups between two switches() lists, of the threads alive in both (a
# pool thread that ends meanwhile takes its count with it): "MAIN ALL".
wakeups_between()
{
    awk -v main="$3" 'NR == FNR { before[$1] = $2; next }
        ($1 in before) { d = $2 - before[$1]; all += d; if ($1 == main) m = d }
        END { print m + 0, all + 0 }' "$1" "$2"
}

report=()

measure_cpu()
{
    prepare_store IsEveryday=1 Op1=False Op2=False Op3=False Op4=True TxtTime=60 Style=0
    start_app
    sleep 3 # start-up settles: fonts, first paints, balloons
    local pid=$app_pid clk t0 n0 t1 n1 main all
    clk=$(getconf CLK_TCK)
    t0=$(cpu_ticks "$pid")
    n0=$(run_ns "$pid")
    switches "$pid" >"$E2E_TMP/switches-0"
    sleep "$cpu_seconds"
    t1=$(cpu_ticks "$pid")
    n1=$(run_ns "$pid")
    switches "$pid" >"$E2E_TMP/switches-1"
    read -r main all < <(wakeups_between "$E2E_TMP/switches-0" "$E2E_TMP/switches-1" "$pid")
    [ ! -s "$calls" ] || e2e_fail "the idle countdown acted during the measurement"
    report+=("idle-mode countdown, ${cpu_seconds} s, in the tray:")
    report+=("$(awk -v d=$((t1 - t0)) -v hz="$clk" -v s="$cpu_seconds" \
        'BEGIN { printf "  CPU (utime+stime)        %7.3f %% of a core  (aim <= 0.2)", d / hz / s * 100 }')")
    report+=("$(awk -v d=$((n1 - n0)) -v s="$cpu_seconds" \
        'BEGIN { printf "  CPU (schedstat)          %7.4f %% of a core", d / 1e9 / s * 100 }')")
    report+=("$(awk -v d="$main" -v s="$cpu_seconds" \
        'BEGIN { printf "  wake-ups, main thread    %7.2f /s           (aim <= 5)", d / s }')")
    report+=("$(awk -v d="$all" -v s="$cpu_seconds" \
        'BEGIN { printf "  wake-ups, all threads    %7.2f /s", d / s }')")
    kill -TERM "$pid"
    e2e_wait_pid "$pid" 10 || true
}

measure_accuracy()
{
    # Every core but the app's own busy, for the whole countdown.
    local hogs=$(($(nproc) - 1)) i
    [ "$hogs" -ge 1 ] || hogs=1
    for ((i = 0; i < hogs; i++)); do
        e2e_spawn "hog-$i" sh -c 'while :; do :; done'
    done
    local planned due
    planned=$(($(date +%s) + accuracy_seconds))
    due=$((planned + 1)) # acts on the tick after the display reads 00:00:00
    : >"$calls"
    prepare_store IsEveryday=1 Op1=True Op2=False Op3=False Op4=False Style=0 \
        "Time=$(date -d "@$planned" '+%Y/%-m/%-d %-H:%M:%S')"
    start_app
    local pid=$app_pid
    e2e_poll $((accuracy_seconds + 30)) grep -q PowerOff "$calls" || e2e_fail "no PowerOff"
    local at load
    at=$(awk '/PowerOff/ { print $1; exit }' "$calls")
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    report+=("clock-time shutdown ${accuracy_seconds} s ahead, $hogs busy loop(s), load $load:")
    report+=("$(awk -v at="$at" -v due="$due" \
        'BEGIN { printf "  PowerOff %+8.0f ms from the planned second  (aim within 1000)", (at - due) * 1000 }')")
    report+=("  PowerOff calls: $(grep -c PowerOff "$calls")")
    kill -TERM "$pid"
    e2e_wait_pid "$pid" 10 || true
}

case $what in
cpu) measure_cpu ;;
accuracy) measure_accuracy ;;
all)
    measure_cpu
    measure_accuracy
    ;;
*)
    echo "usage: $0 [cpu|accuracy|all] [BIN_DIR]" >&2
    exit 1
    ;;
esac

echo
echo "=== LantoShut timed power action ($(nproc) cores) ==="
printf '%s\n' "${report[@]}"
