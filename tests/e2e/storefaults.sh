#!/usr/bin/env bash
# The settings store under faults a user's machine meets:
#   - a full disk at start-up: the healthy store is neither moved nor
#     replaced, the program says "磁盘已满" and runs on the store read-only,
#     lantoshut-reg still reads it and refuses writes with the real reason,
#     and with space back everything is there and writable again;
#   - creating the store races: two tools, the program and a tool, a tool
#     killed while it creates: no store is moved aside, no command refused.
# The full disk is a tiny tmpfs in a private mount namespace that this
# script makes and that goes away with it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${LANTOSHUT_STORE_NS:-}" ]; then
    export LANTOSHUT_STORE_NS=1
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --mount --propagation private bash "$0" "$@"
    fi
    exec unshare --user --map-root-user --mount bash "$0" "$@"
fi

# shellcheck source=desktop.sh
source "$here/desktop.sh"
e2e_programs
app=$E2E_APP
reg=$E2E_REG
start_timeout=30

e2e_desktop_start
store_dir="$XDG_CONFIG_HOME/lantoshut"
store="$store_dir/registry.sqlite3"
mkdir -p "$store_dir"
mount -t tmpfs -o size=2m tmpfs "$store_dir" || e2e_fail "cannot mount a tmpfs"
# The clean-up must hand the test's own exit status on to _e2e_stop_all,
# which reads it from $?.
trap 'e2e_status=$?; umount -l "$store_dir" 2>/dev/null || true; (exit "$e2e_status"); _e2e_stop_all' EXIT

stop_app()
{
    kill -TERM "$1" 2>/dev/null || true
    e2e_wait_pid "$1" 10 >/dev/null || true
}

no_moved_files()
{
    local moved
    moved=$(find "$1" -name '*.broken-*' | head -n 1)
    [ -z "$moved" ] || e2e_fail "a store was moved aside: $moved"
}

expect_values()
{
    local i got
    for ((i = 1; i <= 40; i++)); do
        got=$("$reg" query HKLM 'Software\LantoShut\Kept' "v$i") ||
            e2e_fail "Kept\\v$i cannot be read (exit $?)"
        [ "$got" = "值$i" ] || e2e_fail "Kept\\v$i reads '$got'"
    done
}

# --- A healthy store, then a full disk -------------------------------------
e2e_spawn app-fill "$app"
pid=$E2E_LAST_PID
e2e_poll "$start_timeout" e2e_has_tray_icon "$pid" || e2e_fail "no tray icon"
"$reg" create HKLM 'Software\LantoShut\Kept'
for ((i = 1; i <= 40; i++)); do
    "$reg" set HKLM 'Software\LantoShut\Kept' "v$i" "值$i"
done
stop_app "$pid"
rm -f "$store-shm"
before=$(sha256sum <"$store")
dd if=/dev/zero of="$store_dir/filler" bs=4k status=none 2>/dev/null || true
[ "$(df --output=avail -B1 "$store_dir" | tail -n 1 | tr -d ' ')" -lt 8192 ] ||
    e2e_fail "the tmpfs is not full"

e2e_spawn app-full "$app"
pid=$E2E_LAST_PID
e2e_poll "$start_timeout" e2e_has_tray_icon "$pid" || e2e_fail "no tray icon on the full disk"
e2e_poll 10 grep -q '磁盘已满' "$E2E_TMP/app-full.log" ||
    e2e_fail "no word of the full disk: $(cat "$E2E_TMP/app-full.log")"
grep -q '只能读取' "$E2E_TMP/app-full.log" || e2e_fail "the notice does not say the store is read-only"
e2e_screenshot full-disk-balloon
no_moved_files "$store_dir"
[ "$(sha256sum <"$store")" = "$before" ] || e2e_fail "the store changed on the full disk"

# The tool reads it all and says why it may not write.
expect_values
status=0
out=$("$reg" set HKLM 'Software\LantoShut\Kept' v1 x 2>&1) || status=$?
[ "$status" -eq 1 ] || e2e_fail "set on a full disk ended with $status"
case $out in
*"磁盘已满"*) ;;
*) e2e_fail "set on a full disk says: $out" ;;
esac
case $out in
*"移到一旁"*) e2e_fail "set advises moving a healthy store: $out" ;;
esac
stop_app "$pid"

# --- Space back: nothing lost, writable again ---------------------------------
rm -f "$store_dir/filler"
e2e_spawn app-space "$app"
pid=$E2E_LAST_PID
e2e_poll "$start_timeout" e2e_has_tray_icon "$pid" || e2e_fail "no tray icon with space back"
sleep 1
grep -q 'lantoshut:' "$E2E_TMP/app-space.log" &&
    e2e_fail "a notice with space back: $(cat "$E2E_TMP/app-space.log")"
no_moved_files "$store_dir"
expect_values
"$reg" set HKLM 'Software\LantoShut\Kept' v1 "值1" || e2e_fail "set fails with space back"
stop_app "$pid"
e2e_log "full disk passed"

# --- Creating the store races ------------------------------------------------
fresh()
{
    export XDG_CONFIG_HOME="$E2E_TMP/race$1"
    mkdir -p "$XDG_CONFIG_HOME"
}

# A tool killed at any moment of its create leaves no store that a later
# command refuses.
for ((n = 1; n <= 40; n++)); do
    fresh "kill$n"
    "$reg" create HKLM 'Software\LantoShut\K' &
    victim=$!
    sleep "0.00$((RANDOM % 10))"
    kill -KILL "$victim" 2>/dev/null || true
    wait "$victim" 2>/dev/null || true
    status=0
    "$reg" query HKLM 'Software\LantoShut\K' x 2>"$E2E_TMP/kill.err" || status=$?
    [ "$status" -eq 2 ] || e2e_fail "query after a killed create: exit $status, $(cat "$E2E_TMP/kill.err")"
    "$reg" create HKLM 'Software\LantoShut\K' || e2e_fail "create after a killed create fails"
    "$reg" set HKLM 'Software\LantoShut\K' x 1 || e2e_fail "set after a killed create fails"
    no_moved_files "$XDG_CONFIG_HOME"
done

# Two tools at once: a create and a query, two creates.
for ((n = 1; n <= 30; n++)); do
    fresh "two$n"
    "$reg" create HKLM 'Software\LantoShut\A' &
    first=$!
    sleep "0.00$((RANDOM % 10))"
    status=0
    "$reg" query HKLM 'Software\LantoShut\A' x 2>"$E2E_TMP/two.err" || status=$?
    [ "$status" -eq 2 ] || e2e_fail "query beside a create: exit $status, $(cat "$E2E_TMP/two.err")"
    "$reg" create HKLM 'Software\LantoShut\B' || e2e_fail "a second create beside a create fails"
    wait "$first" || e2e_fail "a create beside another command fails"
    no_moved_files "$XDG_CONFIG_HOME"
done

# The program starting while a tool creates the store.
for ((n = 1; n <= 3; n++)); do
    fresh "app$n"
    e2e_spawn "race-app-$n" "$app"
    pid=$E2E_LAST_PID
    "$reg" create HKLM 'Software\LantoShut\Tool' || e2e_fail "create beside the starting program fails"
    "$reg" set HKLM 'Software\LantoShut\Tool' x 1 || e2e_fail "set beside the starting program fails"
    e2e_poll "$start_timeout" e2e_has_tray_icon "$pid" || e2e_fail "no tray icon in race $n"
    e2e_poll 10 test "$("$reg" query HKLM 'Software\LantoShut\First' Main 2>/dev/null)" = Yes ||
        e2e_fail "the program's first start did not finish in race $n"
    [ "$("$reg" query HKLM 'Software\LantoShut\Tool' x)" = 1 ] || e2e_fail "the tool's value is gone"
    grep -q 'lantoshut:' "$E2E_TMP/race-app-$n.log" &&
        e2e_fail "a notice in race $n: $(cat "$E2E_TMP/race-app-$n.log")"
    no_moved_files "$XDG_CONFIG_HOME"
    stop_app "$pid"
done
e2e_log "passed"
