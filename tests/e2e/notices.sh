#!/usr/bin/env bash
# The notice ticker and the about box on the test desktop. With the store's
# NoticeServer pointing at a server this script starts on 127.0.0.1, the
# program fetches the notice texts and then the links, exactly as asked,
# keeps them in the data folder, and within 20 s of its start the bottom
# line shows a served notice whose click opens that notice's link. Hotkey
# 8 and the tray's "关于软件(A)" show the about box, kept on top; its
# "确定" closes it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
title="岚拓关机助手"
about_title="关于本软件"

e2e_desktop_start

# --- The server and what it serves ------------------------------------------
printf '第一条通知：新版本已经发布，欢迎下载使用\r\n第二条通知：双击托盘图标即可打开主界面\r\n第三条通知：感谢您一直以来的关心和支持\r\n' |
    iconv -f UTF-8 -t GB18030 >"$E2E_TMP/softcon.txt"
printf 'https://news.lantoshut.example/1\r\nhttps://news.lantoshut.example/2\r\nhttps://news.lantoshut.example/3\r\n' \
    >"$E2E_TMP/netcon.txt"
e2e_spawn server /usr/bin/python3 "$here/notice_server.py" "$E2E_TMP/port" "$E2E_TMP/requests" \
    softcon="$E2E_TMP/softcon.txt" netcon="$E2E_TMP/netcon.txt"
e2e_poll 10 test -s "$E2E_TMP/port" || e2e_fail "the notice server did not start"
port=$(cat "$E2E_TMP/port")
e2e_log "notice server on 127.0.0.1:$port"

# A later run without the desktop tools, hotkey 8 on Ctrl+8.
e2e_store First Main Yes
e2e_store Main IsClock 0
e2e_store Main IsDesk 0
e2e_store Main NoticeServer "127.0.0.1:$port"
e2e_store FastKey 7ch 1
e2e_store FastKey 7co Ctrl
e2e_store FastKey 7tx 8

# Whatever the program opens goes to this log instead of a browser.
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<EOS
#!/bin/sh
printf '%s\n' "\$*" >>"$E2E_TMP/opened"
EOS
chmod +x "$E2E_TMP/bin/xdg-open"
touch "$E2E_TMP/opened"

started=$(date +%s)
PATH="$E2E_TMP/bin:$PATH" e2e_spawn app "$E2E_APP"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "the program docked no tray icon"

# --- The main window -----------------------------------------------------------
e2e_open_tray_menu "$pid"
xdotool key Down Return # 显示主界面()
main=$(e2e_wait_window "$title" "$pid" 10) || e2e_fail "显示主界面() showed no main window"
read -r mx my mw mh < <(xwininfo -id "$main" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
# LblEdition: 138,218 276x18 in the 240 pixels below the menu bar.
label_left=$((mx + 138))
label_top=$((my + mh - 240 + 218))
# How far right the label's text reaches in screenshot FILE, in pixels: its
# first text, "感谢您使用本软件！", ends long before the served notices do.
text_width()
{
    convert "$1" -crop "276x18+${label_left}+${label_top}" +repage -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR > 1 && $3 + $4 + $5 < 300 && $1 + 1 > w { w = $1 + 1 } END { print w + 0 }'
}

# --- The two downloads --------------------------------------------------------
requests() { [ -f "$E2E_TMP/requests" ] && wc -l <"$E2E_TMP/requests" || echo 0; }
two_requests() { [ "$(requests)" -ge 2 ]; }
e2e_poll 20 two_requests || e2e_fail "the server got $(requests) requests, not the texts and the links"
base="http://127.0.0.1:$port/lantoshut"
# The exact bytes of a request, in hexadecimal as the server logs them.
expect() {
    printf 'GET %s HTTP/1.0\r\nAccept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n\r\n' "$1" |
        od -An -v -tx1 | tr -d ' \n'
}
[ "$(sed -n 1p "$E2E_TMP/requests")" = "$(expect "$base/softcon.txt")" ] ||
    e2e_fail "first request: $(sed -n 1p "$E2E_TMP/requests")"
[ "$(sed -n 2p "$E2E_TMP/requests")" = "$(expect "$base/netcon.txt")" ] ||
    e2e_fail "second request: $(sed -n 2p "$E2E_TMP/requests")"
data="$XDG_DATA_HOME/lantoshut"
e2e_poll 5 cmp -s "$E2E_TMP/netcon.txt" "$data/NetConfig.ini" || e2e_fail "NetConfig.ini is not what was served"
cmp -s "$E2E_TMP/softcon.txt" "$data/SoftConfig.ini" || e2e_fail "SoftConfig.ini is not what was served"
[ "$(ls "$data")" = "$(printf 'NetConfig.ini\nSoftConfig.ini')" ] || e2e_fail "stray files in $data: $(ls "$data")"

# --- The ticker -----------------------------------------------------------------
# Within 20 s of the start the label shows a served notice.
shows_notice() {
    xdotool mousemove 5 795
    e2e_screenshot ticker 2>/dev/null
    [ "$(text_width "$(ls "$E2E_TMP"/shots/*.png | tail -n 1)")" -gt 180 ]
}
wait_for=$((started + 20 - $(date +%s)))
[ "$wait_for" -gt 0 ] || e2e_fail "no time left to watch the ticker"
e2e_poll "$wait_for" shows_notice || e2e_fail "20 s after the start the label shows no served notice"
e2e_log "a served notice was up $(($(date +%s) - started)) s after the start"
# The first notice came before its link (both at 10 s); from the next turn
# on, a click opens the link of the notice shown.
clicked_link() {
    xdotool mousemove $((label_left + 40)) $((label_top + 9)) click 1
    sleep 0.3
    [ -s "$E2E_TMP/opened" ]
}
e2e_poll 20 clicked_link || e2e_fail "a click on the notice label opened no link"
opened=$(head -n 1 "$E2E_TMP/opened")
tr -d '\r' <"$E2E_TMP/netcon.txt" | grep -qxF -- "$opened" ||
    e2e_fail "the notice label opened '$opened', not a served link"
e2e_log "its click opened $opened"

# --- The about box ----------------------------------------------------------------
above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
xdotool key --clearmodifiers ctrl+8
about=$(e2e_wait_window "$about_title" "$pid" 10) || {
    e2e_screenshot no-about
    e2e_fail "hotkey 8 showed no about box"
}
sleep 1
e2e_screenshot about-box
above "$about" || e2e_fail "the about box is not kept on top"
read -r ax ay < <(xwininfo -id "$about" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
xdotool mousemove $((ax + 272 + 72)) $((ay + 176 + 12)) click 1 # 确定
not_shown() { ! e2e_window_shown "$@"; }
e2e_poll 10 not_shown "$about_title" "$pid" || e2e_fail "确定 did not close the about box"

e2e_open_tray_menu "$pid"
xdotool key Up Up Up Up Return # 关于软件(A), the fourth entry from the bottom
e2e_wait_window "$about_title" "$pid" 10 >/dev/null || e2e_fail "关于软件(A) showed no about box"
e2e_screenshot about-from-tray

e2e_exit_through_tray_menu "$pid"
e2e_log "notices and about box passed"
