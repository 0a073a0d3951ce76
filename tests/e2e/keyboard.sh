#!/usr/bin/env bash
# A timed shutdown set and cancelled with the keyboard alone, as xdotool
# types on the test desktop's US layout (the colon is Shift+semicolon, with
# Shift pressed and released around it), while the AT-SPI events a screen
# reader speaks from are recorded:
#
#   step               keys             then                          a reader is told (AT-SPI)
#   1 main window      Enter on 定时关机 定时关机设置 opens            focus: spin button "自定时间："
#   2 a time 2 min on  "HH:MM"          the field holds HH:MM:00
#   3 arm              Enter            执行 (default button) arms,   name of LblShut: "定时关机服务已启用,
#                                       the window closes, --status     剩余时间 00:0M:SS"
#                                       shows the countdown
#   4 the card         Alt+Tab          the card 温馨提示 is active   focus: push button "取消定时关机服务"
#   5 cancel           Enter            the card goes, --status says  name of LblShut: "定时关机服务未启用"
#                                       未启用; logind gets no call
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# shellcheck source=logind.sh
source "$here/logind.sh"

e2e_programs
app=$E2E_APP
title="岚拓关机助手"

e2e_desktop_start
calls="$E2E_TMP/logind-calls.log"
e2e_start_logind "$calls"
setxkbmap us 2>/dev/null || true

# The accessibility bus of this desktop, and what a reader would hear.
e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
e2e_poll 10 bash -c 'xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix:' ||
    e2e_fail "the accessibility bus did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_spawn heard /usr/bin/python3 "$here/atspi_events.py"
heard_log=$E2E_TMP/heard.log
sleep 2 # the listener registers its events
# heard EVENT ROLE NAME-PATTERN: a reader was told this.
heard()
{
    # A focus event counts when the focus comes (detail 1), not when it goes.
    awk -F'\t' -v e="$1" -v r="$2" -v n="$3" '$1 == e && $2 == r && $3 ~ n &&
        (e != "object:state-changed:focused" || $4 == "1") { f = 1 } END { exit !f }' "$heard_log"
}
expect_heard()
{
    e2e_poll 5 heard "$@" || e2e_fail "a reader was not told $1 $2 \"$3\"; heard: $(cut -f1-3 "$heard_log" | tail -n 8 | tr '\n' ';')"
}

# A first start: the main window comes up, 定时关机设置 in clock-time mode.
e2e_spawn app "$app"
pid=$E2E_LAST_PID
main=$(e2e_wait_window "$title" "$pid" 30) || e2e_fail "the main window did not appear"
e2e_poll 10 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $main ]" ||
    xdotool windowactivate --sync "$main"
e2e_screenshot main-window

# --- 1: Enter on the focused 定时关机 ---------------------------------------
xdotool key Return
shut=$(e2e_wait_window 定时关机设置 "$pid" 10) || e2e_fail "Enter on 定时关机 opened nothing"
e2e_poll 5 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $shut ]" ||
    e2e_fail "定时关机设置 is not the active window"
expect_heard object:state-changed:focused "spin button" '^自定时间：$'

# --- 2: a clock time two minutes ahead, typed with Shift for the colon -----
# Late enough that the card comes only after the window is closed, never
# past midnight (today's time would be refused as past).
now=$(date +%s)
[ "$(date -d "@$((now + 180))" +%F)" = "$(date -d "@$now" +%F)" ] || sleep 200
now=$(date +%s)
planned=$(((now + 120) / 60 * 60))
typed=$(date -d "@$planned" +%H:%M)
e2e_log "typing $typed at $(date +%T)"
xdotool type --delay 80 "$typed"
sleep 0.5
e2e_screenshot typed

# --- 3: Enter arms: 执行 is the default button ------------------------------
xdotool key Return
shut_closed() { ! e2e_window_shown 定时关机设置 "$pid"; }
e2e_poll 5 shut_closed || e2e_fail "Enter in the time field did not arm (the window is still open)"
status=$("$app" --status) || e2e_fail "--status ended with status $?"
e2e_log "status: $(head -n 1 <<<"$status")"
left=$(sed -n 's/^定时关机  定时关机服务已启用  关闭计算机  \([0-9:]*\)$/\1/p' <<<"$status")
[ -n "$left" ] || e2e_fail "no countdown after Enter: $status"
IFS=: read -r h m s <<<"$left"
left_s=$((10#$h * 3600 + 10#$m * 60 + 10#$s))
expected=$((planned - $(date +%s)))
[ $((left_s - expected)) -le 2 ] && [ $((expected - left_s)) -le 2 ] ||
    e2e_fail "the countdown shows $left, the typed $typed is $expected s away"
expect_heard object:property-change:accessible-name label '^定时关机服务已启用,剩余时间 00:0[12]:[0-9][0-9]$'
e2e_screenshot armed

# --- 4: the card comes 30 s before; Alt+Tab reaches it ----------------------
e2e_poll $((expected + 5)) e2e_warning_card_shown "$pid" || e2e_fail "no warning card appeared"
card=$(e2e_warning_card "$pid")
sleep 1 # the slide-up
for _ in 1 2 3 4; do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$card" ] && break
    xdotool key alt+Tab
    sleep 0.5
done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$card" ] || e2e_fail "Alt+Tab does not reach the card"
expect_heard object:state-changed:focused "push button" '^取消定时关机服务$'
e2e_screenshot card-active

# --- 5: Enter on its button cancels -----------------------------------------
card_gone() { [ -z "$(e2e_warning_card "$pid")" ]; }
xdotool key Return
e2e_poll 5 card_gone || e2e_fail "Enter on the card did not close it"
status=$("$app" --status) || e2e_fail "--status ended with status $?"
grep -q '^定时关机  定时关机服务未启用' <<<"$status" || e2e_fail "not cancelled: $status"
expect_heard object:property-change:accessible-name label '^定时关机服务未启用$'
e2e_screenshot cancelled

# Past the planned second: logind heard nothing.
sleep $((planned - $(date +%s) + 3))
[ ! -s "$calls" ] || e2e_fail "logind was called: $(cat "$calls")"
e2e_running "$pid" || e2e_fail "the program ended"
e2e_log "passed"
