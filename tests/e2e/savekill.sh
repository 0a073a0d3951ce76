#!/usr/bin/env bash
# A save cut short by a kill: over a stored daily "reboot at 22:30", the
# running program gets `lantoshut --shutdown --in 7 --daily` and is killed
# with SIGKILL 0 to 3 ms after the save has begun to reach the store file,
# again and again. Each time the Shut key must hold exactly the old schedule or
# exactly the new one, never a mixture that the next start would arm (a
# reboot in 30 minutes, or in 7).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs
app=$E2E_APP
reg=$E2E_REG
runs=${LANTOSHUT_SAVEKILL_RUNS:-20}

e2e_desktop_start
e2e_start_logind "$E2E_TMP/logind-calls.log"
store="$XDG_CONFIG_HOME/lantoshut/registry.sqlite3"

# A save stores the picker's time with today's date, as "执行" does.
at=$(date +'%Y/%-m/%-d 22:30:00')
names=(Op1 Op2 Op3 Op4 TxtTime Time Style IsToday IsEveryday)
old=(True False False False 30 "$at" 1 0 1)
new=(False True False False 7 "$at" 0 0 1)

store_old()
{
    local i
    e2e_store First Main Yes
    for i in "${!names[@]}"; do
        e2e_store Shut "${names[$i]}" "${old[$i]}"
    done
}

shut_values()
{
    local name value
    for name in "${names[@]}"; do
        value=$("$reg" query HKLM 'Software\LantoShut\Shut' "$name") ||
            e2e_fail "Shut\\$name cannot be read (exit $?)"
        printf '%s|' "$value"
    done
}

joined() { printf '%s|' "$@"; }

# The single-instance lock sits beside the store.
lock_pid()
{
    local lock="$XDG_CONFIG_HOME/lantoshut/registry.sqlite3.lock"
    [ -f "$lock" ] && head -n 1 "$lock"
}

lock_held_by() { [ "$(lock_pid)" = "$1" ]; }

# A command that found no program, or was killed in the middle, may have
# started a copy of its own, which may not hold the lock yet when we look:
# every copy of the program on this test's settings other than the ones
# the test started is such a copy.
stray_copies()
{
    local exe p
    exe=$(readlink -f "$app")
    for p in /proc/[0-9]*; do
        p=${p#/proc/}
        [ "$(readlink -f "/proc/$p/exe" 2>/dev/null)" = "$exe" ] || continue
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null |
            grep -qxF "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" || continue
        echo "$p"
    done
}

# Stops them until two looks a moment apart find none.
stop_started_copies()
{
    local quiet=0 i p found
    for ((i = 0; i < 100 && quiet < 2; i++)); do
        found=$(stray_copies)
        if [ -z "$found" ]; then
            quiet=$((quiet + 1))
        else
            quiet=0
            for p in $found; do kill -KILL "$p" 2>/dev/null || true; done
        fi
        sleep 0.1
    done
    [ "$quiet" -ge 2 ] || e2e_fail "copies of the program keep coming: $found"
}

# Kills PID with SIGKILL DELAY microseconds after the store's journal first
# appears: that is when the save has begun to reach the file. A
# save of one value at a time is then cut between its values. The command
# (its PID in the file CLIENT) goes at the same moment, or it would start a
# copy of the program that saves the whole schedule again.
kill_into_save()
{
    /usr/bin/python3 - "$1" "$2" "$store-journal" "$3" <<'PY'
import os, signal, sys, time
pid, delay, journal = int(sys.argv[1]), int(sys.argv[2]) / 1e6, sys.argv[3]
client = sys.argv[4]
def state():
    try:
        st = os.stat(journal)
        return (st.st_size, st.st_mtime_ns)
    except FileNotFoundError:
        return None
before = state()
print("ready", flush=True)
deadline = time.monotonic() + 20
while state() == before and time.monotonic() < deadline:
    pass
end = time.monotonic() + delay
while time.monotonic() < end:
    pass
os.kill(pid, signal.SIGKILL)
try:
    with open(client) as f:
        os.kill(int(f.read()), signal.SIGKILL)
except (OSError, ValueError):
    pass
print("saw", before, "become", state(), flush=True)
PY
}

kept_old=0
kept_new=0
for ((run = 0; run < runs; run++)); do
    store_old
    e2e_spawn "app-$run" "$app" --tray
    pid=$E2E_LAST_PID
    e2e_poll 30 lock_held_by "$pid" || e2e_fail "run $run: the program does not hold the lock"
    e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "run $run: the program did not finish starting"

    # 0 to 3 ms into the save, spread over the runs.
    delay_us=$((run * 3000 / (runs > 1 ? runs - 1 : 1)))
    client_file="$E2E_TMP/client-$run.pid"
    kill_into_save "$pid" "$delay_us" "$client_file" >"$E2E_TMP/killer-$run.log" 2>&1 &
    killer=$!
    e2e_poll 10 grep -q ready "$E2E_TMP/killer-$run.log" || e2e_fail "run $run: the killer did not start"
    "$app" --shutdown --in 7 --daily >"$E2E_TMP/command-$run.out" 2>&1 &
    client=$!
    echo "$client" >"$client_file.new" && mv "$client_file.new" "$client_file"
    e2e_wait_pid "$killer" 30 >/dev/null || e2e_fail "run $run: the killer saw no save"
    e2e_wait_pid "$pid" 10 >/dev/null || true
    e2e_wait_pid "$client" 30 >/dev/null || true
    e2e_running "$client" && kill -KILL "$client"
    stop_started_copies

    got=$(shut_values)
    if [ "$got" = "$(joined "${old[@]}")" ]; then
        kept_old=$((kept_old + 1))
    elif [ "$got" = "$(joined "${new[@]}")" ]; then
        kept_new=$((kept_new + 1))
    else
        e2e_fail "run $run, killed $delay_us µs into the save: a mixture in the store: $got"
    fi
done
e2e_log "$runs kills: $kept_old kept the old schedule, $kept_new the new one, none a mixture"
