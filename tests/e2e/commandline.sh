#!/usr/bin/env bash
# The command line against the real program, with python-dbusmock's logind
# on the private system bus: with no display the command says so at once,
# and a program that cannot reach its display has its own words passed on
# within moments; `lantoshut --shutdown --in 1` with no program
# running starts one in the tray and arms it; --status shows the time left,
# also through a linked settings folder with another runtime folder or none;
# a refusal comes back on standard error with status 1 and leaves the
# countdown alone; exactly one PowerOff arrives 60 s after the command; a
# second arming cancelled with --cancel leaves no second PowerOff.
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

power_offs() { grep -c 'PowerOff' "$calls" 2>/dev/null || true; }
powered_off() { [ "$(power_offs)" -ge 1 ]; }

# The program started for the command is not our child: its PID is in the
# single-instance lock beside the store, and the desktop stops it with the
# rest at the end.
lock_pid()
{
    local lock="$XDG_CONFIG_HOME/lantoshut/registry.sqlite3.lock"
    [ -f "$lock" ] && head -n 1 "$lock"
}

# --- No display: the reason at once, and nothing left running -------------
ms_since() { echo $((($(e2e_now_us) - $1) / 1000)); }
started=$(e2e_now_us)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$app" --status >/dev/null 2>"$E2E_TMP/no-display.err" || status=$?
took=$(ms_since "$started")
[ "$status" -eq 1 ] || e2e_fail "--status without a display ended with $status"
grep -qxF 'lantoshut: 无法连接到显示器' "$E2E_TMP/no-display.err" ||
    e2e_fail "--status without a display said: $(cat "$E2E_TMP/no-display.err")"
[ "$took" -lt 5000 ] || e2e_fail "--status without a display took $took ms"
e2e_log "no display: answered in $took ms"

# A display named but not there: the program started for the command ends
# at once, and the command passes on its words instead of waiting.
for ((n = 999; n > 900; n--)); do
    [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] && break
done
started=$(e2e_now_us)
status=0
# Qt aborts without a display; no core file is wanted from it.
(ulimit -c 0 && DISPLAY=":$n" "$app" --status >/dev/null 2>"$E2E_TMP/gone-display.err") || status=$?
took=$(ms_since "$started")
[ "$status" -eq 1 ] || e2e_fail "--status with display :$n gone ended with $status"
grep -q "^lantoshut: 程序无法启动:$" "$E2E_TMP/gone-display.err" &&
    grep -qF "could not connect to display :$n" "$E2E_TMP/gone-display.err" ||
    e2e_fail "--status with display :$n gone said: $(cat "$E2E_TMP/gone-display.err")"
[ "$took" -lt 15000 ] || e2e_fail "--status with display :$n gone took $took ms"
e2e_log "display :$n gone: answered in $took ms"
[ ! -e "$XDG_CONFIG_HOME/lantoshut/registry.sqlite3.lock" ] ||
    e2e_fail "a program was left holding the lock"

# --- No program runs: the command starts one in the tray and arms it -------
status=0
out=$("$app" --shutdown --in 1 2>"$E2E_TMP/arm-1.err") || status=$?
armed_at=$(date +%s)
[ "$status" -eq 0 ] || e2e_fail "--shutdown --in 1 ended with $status: $(cat "$E2E_TMP/arm-1.err")"
e2e_log "armed: $out"
grep -q '^定时关机服务已启用: 关闭计算机 at .* (in 00:01:00)$' <<<"$out" ||
    e2e_fail "--shutdown --in 1 printed: $out"
pid=$(lock_pid) || e2e_fail "no program holds the single-instance lock"
E2E_PIDS+=("$pid")
e2e_running "$pid" || e2e_fail "the program started for the command does not run"
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "the program started for the command has no tray icon"
sleep 1
e2e_screenshot started-in-tray
e2e_window_shown "$title" "$pid" && e2e_fail "the program started for the command showed its window"

# --- A refusal: the dialog's words on standard error, nothing changed -------
status=0
"$app" --reboot --uptime 1 >/dev/null 2>"$E2E_TMP/refused.err" || status=$?
[ "$status" -eq 1 ] || e2e_fail "an uptime already reached ended with status $status"
grep -qF '您的时间小于当前已开机时间,请重新输入！' "$E2E_TMP/refused.err" ||
    e2e_fail "the refusal said: $(cat "$E2E_TMP/refused.err")"

# --- --status in between: the time left, in text and JSON -------------------
sleep 5
out=$("$app" --status) || e2e_fail "--status ended with status $?"
e2e_log "status: $(head -n 1 <<<"$out")"
[ "$(wc -l <<<"$out")" -eq 4 ] || e2e_fail "--status printed not four lines: $out"
left=$(sed -n 's/^定时关机  定时关机服务已启用  关闭计算机  00:00:\([0-9][0-9]\)$/\1/p' <<<"$out")
[ -n "$left" ] || e2e_fail "--status shows no countdown: $out"
expected_left=$((60 - ($(date +%s) - armed_at)))
[ $((10#$left - expected_left)) -le 2 ] && [ $((expected_left - 10#$left)) -le 2 ] ||
    e2e_fail "--status shows 00:00:$left left, expected about $expected_left s"
"$app" --status --json | /usr/bin/python3 -c '
import json, sys
s = json.load(sys.stdin)
assert sorted(s) == ["launch", "period", "reminder", "shutdown"], s
assert s["shutdown"]["armed"] and s["shutdown"]["action"] == "关闭计算机", s
assert not s["reminder"]["armed"] and not s["launch"]["armed"], s
' || e2e_fail "--status --json is not what the program shows"

# The same program, reached through a linked settings folder with another
# runtime folder, and with none (Qt then falls back to a folder in TMPDIR):
# no second program starts, the one that runs answers.
ln -s "$XDG_CONFIG_HOME" "$E2E_TMP/config-link"
mkdir -m 0700 "$E2E_TMP/runtime-2" "$E2E_TMP/tmp"
out=$(XDG_CONFIG_HOME="$E2E_TMP/config-link" XDG_RUNTIME_DIR="$E2E_TMP/runtime-2" "$app" --status) ||
    e2e_fail "--status through the linked folder ended with status $?"
head -n 1 <<<"$out" | grep -q '^定时关机  定时关机服务已启用  关闭计算机' ||
    e2e_fail "--status through the linked folder: $out"
out=$(env -u XDG_RUNTIME_DIR TMPDIR="$E2E_TMP/tmp" XDG_CONFIG_HOME="$E2E_TMP/config-link" \
    "$app" --status 2>/dev/null) || e2e_fail "--status with no runtime folder ended with status $?"
head -n 1 <<<"$out" | grep -q '^定时关机  定时关机服务已启用  关闭计算机' ||
    e2e_fail "--status with no runtime folder: $out"
[ "$(lock_pid)" = "$pid" ] || e2e_fail "another program took the lock"
socks=$(find "$E2E_TMP/runtime-2" "$E2E_TMP/tmp" -type s)
[ -z "$socks" ] || e2e_fail "a second program listens at $socks"

# --- Exactly one PowerOff, 60 s after the command ----------------------------
e2e_poll 80 powered_off || e2e_fail "no PowerOff within 80 s of the command"
took=$(($(date +%s) - armed_at))
e2e_log "PowerOff $took s after the command"
[ "$took" -ge 59 ] && [ "$took" -le 64 ] || e2e_fail "PowerOff came $took s after the command, not 60"
e2e_running "$pid" || e2e_fail "the program ended at the PowerOff"

# --- Armed again and cancelled: no second PowerOff ---------------------------
"$app" --shutdown --in 1 >/dev/null || e2e_fail "the second arming ended with status $?"
again_at=$(date +%s)
sleep 5
out=$("$app" --cancel) || e2e_fail "--cancel ended with status $?"
[ "$out" = "定时关机服务未启用" ] || e2e_fail "--cancel printed: $out"
"$app" --status | head -n 1 | grep -qx '定时关机  定时关机服务未启用' ||
    e2e_fail "--status after --cancel: $("$app" --status)"
while [ $(($(date +%s) - again_at)) -lt 66 ]; do sleep 1; done
[ "$(power_offs)" -eq 1 ] || e2e_fail "$(power_offs) PowerOff calls, expected exactly 1"
e2e_screenshot after-cancel

[ "$(lock_pid)" = "$pid" ] || e2e_fail "another program took over"
# 退出程序(&E); the program is not this shell's child, so no exit status.
e2e_open_tray_menu "$pid"
xdotool key e
e2e_poll 10 e2e_not_running "$pid" || e2e_fail "the program still runs 10 s after 退出程序"
e2e_log "passed"
