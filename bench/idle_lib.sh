# shellcheck shell=bash
# What a running process costs while it waits, read from /proc: sourced by
# idle_probe.sh and wakeups.sh.
#   wake-ups: voluntary context switches of all its threads, each one a
#             thread going to sleep after it was woken;
#   CPU:      utime+stime (in clock ticks, coarse) and the scheduler's run
#             time of all threads (in nanoseconds, fine).

clk_tck=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Run time of all threads in nanoseconds.
run_ns()
{
    local total=0 t v
    for t in /proc/"$1"/task/*/schedstat; do
        read -r v _ <"$t" || continue
        total=$((total + v))
    done
    echo "$total"
}

wakeups()
{
    local total=0 t v
    for t in /proc/"$1"/task/*/status; do
        v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t" 2>/dev/null) || continue
        total=$((total + ${v:-0}))
    done
    echo "$total"
}

# One line per thread: "TID NAME SWITCHES".
thread_wakeups()
{
    local t tid name v
    for t in /proc/"$1"/task/*; do
        tid=${t##*/}
        name=$(cat "$t/comm" 2>/dev/null) || continue
        v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null) || continue
        echo "$tid ${name// /_} ${v:-0}"
    done
}

hwm_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# Watches PID for SECONDS and sets IDLE_CPU_STAT (% of a core, clock
# ticks), IDLE_CPU_SCHED (% of a core, run time), IDLE_WAKEUPS (per second)
# and IDLE_THREADS (the threads that woke: "name=switches/s ...").
idle_window()
{
    local pid=$1 seconds=$2 t0 n0 w0 t1 n1 w1 before after
    before=$(thread_wakeups "$pid")
    t0=$(cpu_ticks "$pid")
    n0=$(run_ns "$pid")
    w0=$(wakeups "$pid")
    sleep "$seconds"
    t1=$(cpu_ticks "$pid")
    n1=$(run_ns "$pid")
    w1=$(wakeups "$pid")
    after=$(thread_wakeups "$pid")
    IDLE_CPU_STAT=$(awk -v d=$((t1 - t0)) -v hz="$clk_tck" -v s="$seconds" \
        'BEGIN { printf "%.3f", d / hz / s * 100 }')
    IDLE_CPU_SCHED=$(awk -v d=$((n1 - n0)) -v s="$seconds" 'BEGIN { printf "%.4f", d / 1e9 / s * 100 }')
    IDLE_WAKEUPS=$(awk -v d=$((w1 - w0)) -v s="$seconds" 'BEGIN { printf "%.2f", d / s }')
    IDLE_THREADS=$(awk -v s="$seconds" '
        NR == FNR { was[$1] = $3; next }
        { d = $3 - (($1 in was) ? was[$1] : 0); if (d > 0) printf "%s=%.2f ", $2, d / s }' \
        <(echo "$before") <(echo "$after"))
}
