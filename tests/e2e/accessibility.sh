#!/usr/bin/env bash
# What a screen reader gets from the real program over AT-SPI on the test
# desktop: the main window's buttons pressed through the accessibility
# bus open their windows; every window has its Chinese name and a role a
# reader announces (no "filler"); every control that takes focus has a
# name; the desktop clock is one object that says the time and date.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
title="岚拓关机助手"

e2e_desktop_start
# The accessibility bus of this desktop; it starts the registry itself.
e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
e2e_poll 10 bash -c 'xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix:' ||
    e2e_fail "the accessibility bus did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

e2e_spawn lantoshut "$app"
pid=$E2E_LAST_PID
e2e_wait_window "$title" "$pid" 30 >/dev/null || e2e_fail "the main window did not appear"

tree() { /usr/bin/python3 "$here/atspi_tree.py" "$@"; }

tree press 定时关机 定时提醒 时段关机 定时启动 农历查询 倒计时器 网络校时 ||
    e2e_fail "a button could not be pressed through the accessibility bus"
for t in 定时关机设置 定时提醒设置 时段关机设置 定时启动设置 农历查询 倒计时器 网络校时; do
    e2e_wait_window "$t" "$pid" 10 >/dev/null || e2e_fail "$t did not open"
done
dump=$E2E_TMP/tree.txt
tree dump >"$dump" || e2e_fail "the tree could not be read"

windows=$(awk -F'\t' '$1 == 1 { print $2 "|" $3 }' "$dump")
e2e_log "windows: $(echo "$windows" | tr '\n' ' ')"
for expected in "frame|$title" "dialog|定时关机设置" "dialog|定时提醒设置" "dialog|时段关机设置" \
    "dialog|定时启动设置" "dialog|农历查询" "dialog|倒计时器" "dialog|网络校时"; do
    grep -qxF "$expected" <<<"$windows" || e2e_fail "no window $expected"
done

# Focusable and nameless; a drop-down list says its entry as its name.
nameless=$(awk -F'\t' '$5 == "focusable" && $3 == "" && !($2 == "combo box" && $4 != "")' "$dump")
[ -z "$nameless" ] || e2e_fail "controls without a name: $nameless"
grep -qP '^\d+\tpush button\t添加程序四\t' "$dump" || e2e_fail "the fourth 添加 is not told apart"

clock=$(awk -F'\t' '$1 == 1 && $4 == "桌面时钟"' "$dump")
grep -qP '\t时间 \d\d:\d\d:\d\d,\d{4}年\d{1,2}月\d{1,2}日 星期[一二三四五六日]\t' <<<"$clock" ||
    e2e_fail "the clock does not say the time: $clock"
[ "$(awk -F'\t' '$1 == 2 && prev ~ /桌面时钟/ { n++ } { prev = $0 } END { print n + 0 }' "$dump")" = 0 ] ||
    e2e_fail "the clock's pictures are in the tree"

import -window root "$E2E_TMP/windows.png"
e2e_log "PASS"
