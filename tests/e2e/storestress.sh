#!/usr/bin/env bash
# The settings store shared with other programs while the real program runs
# on the test desktop. For about a minute, beside it, lantoshut-reg queries
# and sets values in loops, the sqlite3 shell reads and writes the file and
# empties its log (wal_checkpoint(TRUNCATE)), all at once and thousands of
# times. Meanwhile a forbidden window is armed and disarmed from outside
# again and again, and the mock logind's call log shows that the program
# follows every change: each arming is asked for at once (so the disarming
# before it was seen), and nothing is asked while disarmed. The program
# stays up, and every write that was acknowledged is there at the end.
#
# Then the store is replaced under the running program (a backup put back
# with mv): the program follows the file now at the path, and a value that
# it writes afterwards (the desktop clock's place, stored when it closes)
# is what lantoshut-reg finds there.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs
app=$E2E_APP
reg=$E2E_REG
command -v sqlite3 >/dev/null || e2e_fail "sqlite3 (the shell) is not installed"
# Bounds of the load: counts and a deadline, whichever comes first.
load_seconds=${STORESTRESS_SECONDS:-60}
cycles=${STORESTRESS_CYCLES:-12}

e2e_desktop_start
calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"
store="$XDG_CONFIG_HOME/lantoshut/registry.sqlite3"
part='Software\LantoShut\Part'

# The window lies around now and must fit into today.
of_day=$((10#$(date +%H) * 3600 + 10#$(date +%M) * 60 + 10#$(date +%S)))
if [ "$of_day" -lt 70 ] || [ $((of_day + 600)) -ge 86400 ]; then
    e2e_log "waiting for midnight to be far enough"
    sleep $(((86400 + 70 - of_day) % 86400))
fi

e2e_store First Main Yes
e2e_store Main IsClock 1
e2e_store Main IsDesk 0
e2e_store Loction Left 0
now=$(date +%s)
e2e_store Part Start1 "$(date -d "@$((now - 60))" '+%-H:%M:%S')"
e2e_store Part End1 "$(date -d "@$((now + 540))" '+%-H:%M:%S')"
e2e_store Part check1 0
e2e_store Stress v0 0
e2e_store Raw r0 0

e2e_spawn app "$app"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "no tray icon"
e2e_wait_window "桌面时钟" "$pid" 30 >/dev/null || e2e_fail "no desktop clock"

# --- The load ---------------------------------------------------------------
deadline=$(($(date +%s) + load_seconds))
stop_file="$E2E_TMP/stop"
more() { [ ! -e "$stop_file" ] && [ "$(date +%s)" -lt "$deadline" ]; }
load_pids=()

querier()
{
    local n=0
    while more && [ "$n" -lt 4000 ]; do
        "$reg" query HKLM "$part" check1 >/dev/null 2>&1 || true
        n=$((n + 1))
    done
    echo "$n" >"$E2E_TMP/queries-$1"
}

# Each acknowledged set is written down; all of them must be there at the end.
setter()
{
    local n=0
    while more && [ "$n" -lt 3000 ]; do
        n=$((n + 1))
        if "$reg" set HKLM 'Software\LantoShut\Stress' "w$1-$n" "值$n" 2>/dev/null; then
            echo "w$1-$n 值$n" >>"$E2E_TMP/acked-$1"
        fi
    done
}

raw_reader()
{
    local n=0
    while more && [ "$n" -lt 3000 ]; do
        sqlite3 -readonly "$store" 'SELECT count(*) FROM vals;' >/dev/null 2>&1 || true
        n=$((n + 1))
    done
}

# Writes straight into the file, and empties the log, as another program
# might; busy answers are that program's problem, not ours.
raw_writer()
{
    local n=0
    while more && [ "$n" -lt 2000 ]; do
        n=$((n + 1))
        if sqlite3 -cmd '.timeout 5000' "$store" \
            "INSERT OR REPLACE INTO vals(key_id, name, fold, type, data)
             SELECT id, 'r$n', 'r$n', 1, CAST('$n' AS BLOB) FROM keys WHERE fold = 'raw';" \
            >/dev/null 2>&1; then
            echo "r$n $n" >>"$E2E_TMP/acked-raw"
        fi
        if [ $((n % 10)) -eq 0 ]; then
            sqlite3 -cmd '.timeout 5000' "$store" 'PRAGMA wal_checkpoint(TRUNCATE);' >/dev/null 2>&1 || true
        fi
    done
}

querier 1 & load_pids+=($!)
querier 2 & load_pids+=($!)
setter 1 & load_pids+=($!)
raw_reader & load_pids+=($!)
raw_writer & load_pids+=($!)
stop_load()
{
    touch "$stop_file"
    local p
    for p in "${load_pids[@]}"; do
        wait "$p" 2>/dev/null || true
    done
    load_pids=()
}
# _e2e_stop_all reports the script's own status.
trap 'status=$?; stop_load; (exit "$status"); _e2e_stop_all' EXIT

# --- Arming and disarming from outside -----------------------------------------
poweroffs() { grep -c PowerOff "$calls" 2>/dev/null || true; }
set_check()
{
    local i
    # The tool may find the store busy under this load; it says so and we
    # try again. A value is armed only once the tool has said it is stored.
    for ((i = 0; i < 20; i++)); do
        "$reg" set HKLM "$part" check1 "$1" 2>/dev/null && return 0
    done
    e2e_fail "check1 could not be set to $1"
}
more_calls() { [ "$(poweroffs)" -gt "$1" ]; }
for ((c = 1; c <= cycles; c++)); do
    e2e_running "$pid" || e2e_fail "the program ended under the load (cycle $c)"
    before=$(poweroffs)
    set_check 1
    # Asked at once: a stale "0", or a stay it never saw end, would hold
    # the request back for five seconds.
    e2e_poll 3 more_calls "$before" ||
        e2e_fail "cycle $c: armed, but no PowerOff within 3 s ($(poweroffs) calls)"
    set_check 0
    # A request already on its way when the disarming landed may still come.
    sleep 0.5
    quiet=$(poweroffs)
    sleep 1
    [ "$(poweroffs)" -eq "$quiet" ] || e2e_fail "cycle $c: PowerOff asked while disarmed"
done
e2e_log "$cycles arm/disarm cycles followed; $(poweroffs) PowerOff calls"
# The load goes on to its end.
while more; do
    e2e_running "$pid" || e2e_fail "the program ended under the load"
    sleep 1
done
stop_load
e2e_running "$pid" || e2e_fail "the program ended under the load"
queries=$(cat "$E2E_TMP"/queries-* | awk '{ s += $1 } END { print s }')
sets=$(cat "$E2E_TMP"/acked-1 2>/dev/null | wc -l)
raws=$(cat "$E2E_TMP"/acked-raw 2>/dev/null | wc -l)
e2e_log "load: $queries queries, $sets sets, $raws raw writes acknowledged"
[ "$sets" -gt 100 ] && [ "$raws" -gt 50 ] && [ "$queries" -gt 100 ] ||
    e2e_fail "too little load to prove anything"

# Nothing acknowledged is lost.
lost=0
while read -r name value; do
    got=$("$reg" query HKLM 'Software\LantoShut\Stress' "$name" 2>/dev/null) || got="(missing)"
    [ "$got" = "$value" ] || { e2e_log "Stress\\$name reads '$got', not '$value'"; lost=$((lost + 1)); }
done <"$E2E_TMP/acked-1"
while read -r name value; do
    got=$(sqlite3 "$store" "SELECT CAST(data AS TEXT) FROM vals WHERE fold = '$name' AND key_id =
        (SELECT id FROM keys WHERE fold = 'raw');")
    [ "$got" = "$value" ] || { e2e_log "Raw\\$name reads '$got', not '$value'"; lost=$((lost + 1)); }
done <"$E2E_TMP/acked-raw"
[ "$lost" -eq 0 ] || e2e_fail "$lost acknowledged writes are lost"
[ "$(sqlite3 "$store" 'PRAGMA integrity_check;')" = ok ] || e2e_fail "the store is damaged"

# --- The store replaced under the running program ------------------------------
# The raw writers may have left pages in the log, which a file put in the
# store's place would meet; our own writers empty it after each write.
sqlite3 -cmd '.timeout 5000' "$store" 'PRAGMA wal_checkpoint(TRUNCATE);' >/dev/null
backup="$E2E_TMP/backup.sqlite3"
sqlite3 "$store" ".backup '$backup'"
sqlite3 "$backup" "UPDATE vals SET data = CAST('restored' AS BLOB) || zeroblob(8) WHERE fold = 'v0' AND key_id =
    (SELECT id FROM keys WHERE fold = 'stress');
    DELETE FROM vals WHERE key_id = (SELECT id FROM keys WHERE fold = 'loction');"
mv "$backup" "$store"
[ "$("$reg" query HKLM 'Software\LantoShut\Stress' v0)" = restored ] || e2e_fail "the backup is not in place"
# The checker follows the new file: arming there is asked for at once.
before=$(poweroffs)
set_check 1
e2e_poll 3 more_calls "$before" || e2e_fail "armed in the replaced store, but no PowerOff"
set_check 0
# Closing the desktop clock stores its place: into the file at the path.
e2e_exit_through_tray_menu "$pid"
left=$("$reg" query HKLM 'Software\LantoShut\Loction' Left) || e2e_fail "no Loction\\Left after the exit"
top=$("$reg" query HKLM 'Software\LantoShut\Loction' Top) || e2e_fail "no Loction\\Top after the exit"
[ -n "$left" ] && [ -n "$top" ] || e2e_fail "the clock's place was not stored in the new file"
e2e_log "the program wrote into the replaced store: Left=$left Top=$top"
[ "$("$reg" query HKLM 'Software\LantoShut\Stress' v0)" = restored ] || e2e_fail "the restored value is gone"
e2e_log "passed"
