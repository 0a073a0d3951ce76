#!/usr/bin/env bash
# A daily reminder on the test desktop: the store holds a reminder about
# ten seconds ahead; the real program starts in the tray, brings the
# reminder back, and at its second slides up the card with the message
# (found by xdotool and photographed). "我知道啦" closes the card and
# leaves the program running.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs

ahead=10
message="该休息一下了,喝杯水！"

e2e_desktop_start

# A reminder of today: not across midnight.
if [ $((10#$(date +%H) * 3600 + 10#$(date +%M) * 60 + 10#$(date +%S) + ahead + 5)) -ge 86400 ]; then
    e2e_log "waiting for midnight to pass"
    sleep $((ahead + 6))
fi

e2e_store First Main Yes
planned=$(($(date +%s) + ahead))
e2e_store Promt ProTime "$(date -d "@$planned" '+%-H:%M:%S')"
e2e_store Promt EveryDay 2
e2e_store Promt Promt "$message"
# A countdown of N seconds fires on its (N + 1)th tick.
due=$((planned + 1))
e2e_log "reminder at $(date -d "@$planned" +%T), due $(date -d "@$due" +%T)"

e2e_spawn app "$E2E_APP"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "the program docked no tray icon"
e2e_screenshot started

card_id() { xdotool search --all --onlyvisible --pid "$pid" --name '^消息提醒$' 2>/dev/null | head -n 1; }
card_shown() { [ -n "$(card_id)" ]; }

e2e_poll $((ahead + 10)) card_shown || e2e_fail "no reminder card appeared"
shown_at=$(date +%s)
[ "$shown_at" -ge "$planned" ] || e2e_fail "the card came at $(date -d "@$shown_at" +%T), before its time"
[ "$shown_at" -le $((due + 2)) ] || e2e_fail "the card came $((shown_at - due)) s late"
sleep 1 # the slide-up takes about half a second
e2e_screenshot reminder-card

read -r card_x card_y card_w card_h < <(xwininfo -id "$(card_id)" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
if [ $((card_x + card_w)) -ne "$screen_w" ] || [ $((card_y + card_h)) -ge "$screen_h" ]; then
    e2e_fail "the card rests at ${card_w}x${card_h}+${card_x}+${card_y}, not at the bottom right"
fi

# A reminder waits for its button: still up a few seconds later.
sleep 3
card_shown || e2e_fail "the reminder card went away by itself"

# "我知道啦": the card's button, 52,110 136x28 within the card.
xdotool mousemove $((card_x + 52 + 68)) $((card_y + 110 + 14)) click 1
e2e_poll 5 bash -c "! xdotool search --all --onlyvisible --pid $pid --name '^消息提醒\$' >/dev/null 2>&1" ||
    e2e_fail "the card is still up after 我知道啦"
e2e_screenshot acknowledged
e2e_running "$pid" || e2e_fail "the program ended"
e2e_log "passed"
