# shellcheck shell=bash
# What a running process costs while it waits, read from /proc: sourced by
# idle_probe.sh and wakeups.sh.
#   wake-ups: voluntary context switches of all its threads, each one a
#             thread going to sleep after it was woken;
#   CPU:      utime+stime (in clock ticks, coarse) and the scheduler's run
#             time of all threads (in nanoseconds, fine).

clk_tck=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One line per thread: "TID NAME SWITCHES RUN_NS" (voluntary context
# switches, run time in nanoseconds).
thread_figures()
{
    local t tid name v ns
    for t in /proc/"$1"/task/*; do
        tid=${t##*/}
        name=$(cat "$t/comm" 2>/dev/null) || continue
        v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null) || continue
        read -r ns _ 2>/dev/null <"$t/schedstat" || continue
        echo "$tid ${name// /_} ${v:-0} ${ns:-0}"
    done
}

hwm_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# Watches PID for SECONDS and sets IDLE_CPU_STAT (% of a core, clock
# ticks), IDLE_CPU_SCHED (% of a core, run time), IDLE_WAKEUPS (per second)
# and IDLE_THREADS (the threads that woke: "name=switches/s ...").
# shellcheck disable=SC2034 # read by the script that sources this
idle_window()
{
    local pid=$1 seconds=$2 t0 t1 before after
    before=$(thread_figures "$pid")
    t0=$(cpu_ticks "$pid")
    sleep "$seconds"
    t1=$(cpu_ticks "$pid")
    after=$(thread_figures "$pid")
    IDLE_CPU_STAT=$(awk -v d=$((t1 - t0)) -v hz="$clk_tck" -v s="$seconds" \
        'BEGIN { printf "%.3f", d / hz / s * 100 }')
    # Thread by thread: a thread that ends within the window (Qt's pool
    # lets an idle one go after half a minute) would otherwise take its
    # share out of the totals.
    local deltas
    deltas=$(awk 'NR == FNR { w[$1] = $3; n[$1] = $4; next }
        { print $2, $3 - (($1 in w) ? w[$1] : 0), $4 - (($1 in n) ? n[$1] : 0) }' \
        <(echo "$before") <(echo "$after"))
    IDLE_WAKEUPS=$(awk -v s="$seconds" '{ n += $2 } END { printf "%.2f", n / s }' <<<"$deltas")
    IDLE_CPU_SCHED=$(awk -v s="$seconds" '{ n += $3 } END { printf "%.4f", n / 1e9 / s * 100 }' \
        <<<"$deltas")
    IDLE_THREADS=$(awk -v s="$seconds" '$2 > 0 { printf "%s=%.2f ", $1, $2 / s }' <<<"$deltas")
}
