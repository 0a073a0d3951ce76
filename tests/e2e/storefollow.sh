#!/usr/bin/env bash
# Armed means it happens, wherever the user's tools put the settings store.
# Each row: a store with a forbidden window around the present time, saved
# unticked; the real program waits in the tray; the user's tools do
# something to the store's file or folders (link it, restore a backup, move
# a folder away and a copy back, point a link elsewhere, remove the folder
# and import the settings again, flood the folder with other files); then
# the window is ticked from outside. The program must ask logind (the
# private mock) to power off within a bound, and must not act on a file
# that is no longer the store.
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

# What the program took 22-45 ms for when it watched the right folder; a
# look of its own every 50 ms would also be in time. What failed took
# seconds or never came.
bound_ms=1500
start_timeout=30

# The window, a minute back to ten ahead, must fit into today.
of_day=$((10#$(date +%H) * 3600 + 10#$(date +%M) * 60 + 10#$(date +%S)))
if [ "$of_day" -lt 70 ] || [ $((of_day + 1200)) -ge 86400 ]; then
    e2e_log "waiting for midnight to be far enough"
    sleep $(((86400 + 70 - of_day) % 86400))
fi
now=$(date +%s)
window_start=$(date -d "@$((now - 60))" '+%-H:%M:%S')
window_end=$(date -d "@$((now + 900))" '+%-H:%M:%S')

poweroffs() { grep -c PowerOff "$calls" 2>/dev/null || true; }

# reg CONFIG ARGS...: the store tool on the store below the config folder
# CONFIG (what XDG_CONFIG_HOME names).
reg() { XDG_CONFIG_HOME="$1" "$E2E_REG" "${@:2}"; }

# A store below CONFIG with the window saved unticked.
make_store()
{
    reg "$1" create HKLM 'Software\LantoShut\First'
    reg "$1" set HKLM 'Software\LantoShut\First' Main Yes
    reg "$1" create HKLM 'Software\LantoShut\Part'
    reg "$1" set HKLM 'Software\LantoShut\Part' Start1 "$window_start"
    reg "$1" set HKLM 'Software\LantoShut\Part' End1 "$window_end"
    reg "$1" set HKLM 'Software\LantoShut\Part' check1 0
}

tick() { reg "$1" set HKLM 'Software\LantoShut\Part' check1 "${2:-1}"; }

app_pid=""
start_app()
{
    local config=$1 name=$2
    XDG_CONFIG_HOME="$config" e2e_spawn "app-$name" "$E2E_APP" --tray
    app_pid=$E2E_LAST_PID
    e2e_poll "$start_timeout" e2e_has_tray_icon "$app_pid" || e2e_fail "$name: no tray icon"
    # Past the first look, which finds the window unticked.
    sleep 1
    [ "$(poweroffs)" -eq "$before" ] || e2e_fail "$name: PowerOff before anything was ticked"
}

stop_app()
{
    kill -TERM "$app_pid" 2>/dev/null || true
    e2e_wait_pid "$app_pid" 10 >/dev/null || true
}

# expect_poweroff NAME STARTED_US: a PowerOff after $before within the bound.
expect_poweroff()
{
    local name=$1 started=$2 took
    until [ "$(poweroffs)" -gt "$before" ]; do
        took=$((($(e2e_now_us) - started) / 1000))
        [ "$took" -lt "$bound_ms" ] ||
            e2e_fail "$name: no PowerOff within $bound_ms ms of the tick"
        sleep 0.01
    done
    took=$((($(e2e_now_us) - started) / 1000))
    e2e_log "$name: PowerOff $took ms after the tick"
}

expect_no_poweroff()
{
    local name=$1
    sleep $((bound_ms / 1000 + 1))
    [ "$(poweroffs)" -eq "$before" ] || e2e_fail "$name: PowerOff for a file that is no longer the store"
}

# A read transaction held open by another program (a sqlite3 shell, a
# backup tool) for as long as the returned descriptor 7 stays open.
hold_reader()
{
    local store=$1 fifo="$E2E_TMP/reader.fifo"
    rm -f "$fifo"
    mkfifo "$fifo"
    sqlite3 "$store" <"$fifo" >"$E2E_TMP/reader.log" 2>&1 &
    reader_pid=$!
    E2E_PIDS+=("$reader_pid")
    exec 7>"$fifo"
    echo 'BEGIN; SELECT count(*) FROM vals;' >&7
    sleep 0.3
}

release_reader()
{
    echo 'COMMIT;' >&7
    exec 7>&-
    e2e_wait_pid "$reader_pid" 10 >/dev/null || true
}

# A new row's store, with a backup of it taken while the window was
# ticked: putting the backup back ticks it.
new_home_with_backup()
{
    new_home
    make_store "$config"
    store="$config/lantoshut/registry.sqlite3"
    tick "$config"
    cp "$store" "$home/backup.sqlite3"
    tick "$config" 0
}

row=0
new_home()
{
    row=$((row + 1))
    home="$E2E_TMP/home$row"
    config="$home/.config"
    mkdir -p "$home"
    before=$(poweroffs)
}

# --- the store file is a link into another folder (a dotfile manager) ----
new_home
# Made where the link will point, then linked in.
make_store "$home/dotfiles"
mkdir -p "$config/lantoshut"
ln -s "$home/dotfiles/lantoshut/registry.sqlite3" "$config/lantoshut/registry.sqlite3"
start_app "$config" linked-file
started=$(e2e_now_us)
tick "$config"
expect_poweroff "store file linked into another folder" "$started"
stop_app

# --- a backup put back with mv while the program runs, after writes made
# while another reader held a read transaction ------------------------------
new_home_with_backup
start_app "$config" restore-mv
hold_reader "$store"
for i in 1 2 3; do
    # Refused as busy while the reader holds the file, or stored: either
    # way nothing of it may be read into the backup put back below.
    reg "$config" set HKLM 'Software\LantoShut\Part' "Start2" "1:0$i:00" 2>/dev/null || true
done
release_reader
[ ! -s "$store-wal" ] || e2e_fail "a log of $(stat -c %s "$store-wal") bytes is left beside the store"
started=$(e2e_now_us)
mv "$home/backup.sqlite3" "$store"
expect_poweroff "backup restored by mv" "$started"
[ "$(reg "$config" query HKLM 'Software\LantoShut\Part' check1)" = 1 ] ||
    e2e_fail "lantoshut-reg does not read the restored backup"
stop_app

# --- a backup copied over the file in place (cp) while the program runs ---
new_home_with_backup
start_app "$config" restore-cp
started=$(e2e_now_us)
cp "$home/backup.sqlite3" "$store"
expect_poweroff "backup restored by cp" "$started"
stop_app

# --- a backup put back while the program is off ---------------------------
new_home_with_backup
start_app "$config" restore-off
stop_app
mv "$home/backup.sqlite3" "$store"
[ "$(reg "$config" query HKLM 'Software\LantoShut\Part' check1)" = 1 ] ||
    e2e_fail "lantoshut-reg does not read the backup restored while the program was off"
started=$(e2e_now_us)
XDG_CONFIG_HOME="$config" e2e_spawn app-restore-off2 "$E2E_APP" --tray
app_pid=$E2E_LAST_PID
e2e_poll "$start_timeout" bash -c "[ \$(grep -c PowerOff '$calls') -gt $before ]" ||
    e2e_fail "the backup restored while the program was off is not read at its start"
stop_app

# --- ~/.config moved away and a copy put back (a restore of the folder) ---
new_home
make_store "$config"
start_app "$config" config-copy
mv "$home/.config" "$home/.config.old"
cp -a "$home/.config.old" "$home/.config"
# The file moved away is no longer the store: a tick there does nothing.
tick "$home/.config.old"
expect_no_poweroff "tick in the folder moved away"
started=$(e2e_now_us)
tick "$config"
expect_poweroff "config folder moved away and a copy put back" "$started"
stop_app

# --- a linked ~/.config/lantoshut pointed at a copy (ln -sfn) -------------
new_home
mkdir -p "$home/sync/a" "$home/.config"
ln -s "$home/sync/a" "$home/.config/lantoshut"
make_store "$config"
start_app "$config" relinked
cp -a "$home/sync/a" "$home/sync/b"
ln -sfn "$home/sync/b" "$home/.config/lantoshut"
started=$(e2e_now_us)
tick "$config"
expect_poweroff "linked folder pointed at a copy" "$started"
stop_app

# --- the store's folder removed and made again by an import ---------------
new_home
make_store "$config"
tick "$config"
reg "$config" export 'HKLM\Software\LantoShut' >"$home/saved.reg"
tick "$config" 0
start_app "$config" removed-folder
rm -rf "$home/.config/lantoshut"
sleep 0.5
started=$(e2e_now_us)
reg "$config" import "$home/saved.reg"
expect_poweroff "folder removed and the settings imported again" "$started"
stop_app

# --- other programs' files flooding the store's folder --------------------
new_home
make_store "$config"
start_app "$config" flood
folder="$home/.config/lantoshut"
(
    for ((i = 0; i < 20000; i++)); do
        : >"$folder/other-$i.tmp"
        rm -f "$folder/other-$i.tmp"
    done
) &
flood_pid=$!
E2E_PIDS+=("$flood_pid")
sleep 1
started=$(e2e_now_us)
tick "$config"
expect_poweroff "tick in the middle of a flood of other files" "$started"
kill "$flood_pid" 2>/dev/null || true
wait "$flood_pid" 2>/dev/null || true
stop_app

# A new store's folder and file are the user's alone.
[ "$(stat -c %a "$E2E_TMP/home2/.config/lantoshut")" = 700 ] || e2e_fail "the store's folder is not 0700"
[ "$(stat -c %a "$E2E_TMP/home2/.config/lantoshut/registry.sqlite3")" = 600 ] ||
    e2e_fail "the store's file is not 0600"
e2e_log "passed"
