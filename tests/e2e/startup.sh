#!/usr/bin/env bash
# The real program on the test desktop: the first start shows the main
# window and writes the default settings with their exact stored bytes; a
# later start lives in the tray until its icon is double-clicked and leaves
# the settings alone; the close box hides to the tray; a start while one
# runs only brings the running one's window back; the tray menu's exit item
# ends the process.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
reg=$E2E_REG
title="岚拓关机助手"

# Generous: a loaded CI machine can be slow to start a Qt program.
start_timeout=30

e2e_desktop_start

# What the store must hold for TEXT: its code page 936 bytes, zero-padded to
# twice its number of characters, as `lantoshut-reg query --bytes` shows it.
stored_bytes()
{
    local text=$1 bytes
    bytes=$(printf '%s' "$text" | iconv -f UTF-8 -t CP936 | od -An -tx1 -v | tr 'a-f' 'A-F')
    # shellcheck disable=SC2206 # word splitting wanted: one byte a word
    local list=($bytes)
    while [ "${#list[@]}" -lt $((2 * ${#text})) ]; do
        list+=(00)
    done
    echo "REG_SZ${list[*]:+ ${list[*]}}"
}

expect_value()
{
    local key=$1 name=$2 text=$3 actual expected
    expected=$(stored_bytes "$text")
    actual=$("$reg" query HKLM "Software\\LantoShut\\$key" "$name" --bytes) ||
        e2e_fail "$key\\$name cannot be read (exit $?)"
    [ "$actual" = "$expected" ] ||
        e2e_fail "$key\\$name holds '$actual', expected '$expected' ($text)"
}

# The first-run defaults, as KEY NAME TEXT rows; IsPromt comes separately
# because the test changes it.
defaults=(
    "First Main Yes"
    "Main IsClock 1"
    "Main IsDesk 1"
    "Shut Style 0"
    "Shut IsToday 0"
    "Promt Prompt 在这里输入您要提醒的内容。。。"
    "RunPath Run1 点击添加添加程序路径..."
    "RunPath Run2 点击添加添加程序路径..."
    "RunPath Run3 点击添加添加程序路径..."
    "RunPath Run4 点击添加添加程序路径..."
)

expect_defaults()
{
    local row key name text
    for row in "${defaults[@]}"; do
        read -r key name text <<<"$row"
        expect_value "$key" "$name" "$text"
    done
}

main_window_shown() { e2e_window_shown "$title" "$1"; }
main_window_hidden() { ! e2e_window_shown "$title" "$1"; }

docked_or_gone() { e2e_has_tray_icon "$1" || ! e2e_running "$1"; }

tray_icon_of()
{
    local pid=$1
    if ! e2e_poll "$start_timeout" docked_or_gone "$pid" || ! e2e_running "$pid"; then
        e2e_fail "no tray icon of $pid in trayer"
    fi
    e2e_tray_icon_centre "$pid"
}

exit_through_tray_menu()
{
    local pid=$1 status=0
    tray_icon_of "$pid" >/dev/null
    e2e_open_tray_menu "$pid"
    e2e_screenshot tray-menu
    # 退出程序(&E)
    xdotool key e
    e2e_wait_pid "$pid" 10 || status=$?
    [ "$status" -ne 124 ] || e2e_fail "the program still runs 10 s after 退出程序"
    [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status after 退出程序"
}

# --- First start: empty store, main window up, defaults written ----------
e2e_spawn app-1 "$app"
first=$E2E_LAST_PID
e2e_wait_window "$title" "$first" "$start_timeout" >/dev/null ||
    e2e_fail "the first start showed no main window"
tray_icon_of "$first" >/dev/null
e2e_screenshot first-start

expect_defaults
expect_value Main IsPromt 1
# The encoding spelled out once, independent of stored_bytes().
[ "$("$reg" query HKLM 'Software\LantoShut\First' Main --bytes)" = "REG_SZ 59 65 73 00 00 00" ] ||
    e2e_fail "the first-run mark is not stored as 59 65 73 00 00 00"
[ "$("$reg" query HKLM 'Software\LantoShut\Main' IsPromt --bytes)" = "REG_SZ 31 00" ] ||
    e2e_fail "IsPromt is not stored as 31 00"
[ "$("$reg" query HKLM 'Software\LantoShut\Promt' Prompt)" = "在这里输入您要提醒的内容。。。" ] ||
    e2e_fail "Promt\\Prompt does not read back as its text"

exit_through_tray_menu "$first"
e2e_log "first start passed"

# --- Between runs: the user changes one setting ---------------------------
"$reg" set HKLM 'Software\LantoShut\Main' IsPromt 0 || e2e_fail "lantoshut-reg set failed"
expect_value Main IsPromt 0

# --- Later start: only the tray icon until it is double-clicked -----------
e2e_spawn app-2 "$app"
second=$E2E_LAST_PID
read -r icon_x icon_y < <(tray_icon_of "$second")
# The load step is over once the icon is docked; give a wrongly shown window
# a moment to appear before looking for it.
sleep 1.5
e2e_screenshot later-start
main_window_hidden "$second" || e2e_fail "a later start showed the main window"
e2e_running "$second" || e2e_fail "the later start ended by itself"

xdotool mousemove "$icon_x" "$icon_y" click --repeat 2 --delay 100 1
e2e_poll 10 main_window_shown "$second" || e2e_fail "double-clicking the tray icon showed no window"
e2e_screenshot restored-from-tray

# The close box hides the window in the tray; the program keeps running.
window=$(e2e_windows "$title" "$second" | head -n 1)
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
e2e_poll 10 main_window_hidden "$second" || e2e_fail "the close box did not hide the window"
sleep 0.5
e2e_running "$second" || e2e_fail "the close box ended the program"
e2e_screenshot closed-to-tray

# --- A start while one runs: it hands over and leaves at once --------------
e2e_spawn app-3 "$app"
third=$E2E_LAST_PID
status=0
e2e_wait_pid "$third" 10 || status=$?
[ "$status" -ne 124 ] || e2e_fail "a start while one runs did not end within 10 s"
[ "$status" -eq 0 ] || e2e_fail "a start while one runs ended with status $status"
e2e_poll 10 main_window_shown "$second" || e2e_fail "a start while one runs did not show its window"
e2e_screenshot second-instance-shows-first

# The user's change and the defaults are untouched by the later starts.
expect_value Main IsPromt 0
expect_defaults

exit_through_tray_menu "$second"
e2e_log "passed"
