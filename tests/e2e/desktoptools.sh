#!/usr/bin/env bash
# The desktop clock, the desktop note and the countdown timer on a real X
# desktop without a compositor: the first start opens the clock and the
# note; the clock's white corners and bottom rows show the desktop behind
# it; dragging any picture moves it, and the next start puts it where it
# was left; its menu closes it; hotkeys 5, 6 and 7 open the three windows;
# the note's 窗体置顶 and the countdown timer keep them on top.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
reg=$E2E_REG
title="岚拓关机助手"
clock_title="桌面时钟"
note_title="桌面便签"
timer_title="倒计时器"
start_timeout=30

e2e_desktop_start

# X Y of window W's top-left corner on the screen.
window_xy()
{
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
    echo "$X $Y"
}

# The pixels of the screenshot FILE in the W×H rectangle at X,Y, as text.
pixels()
{
    local file=$1 x=$2 y=$3 w=$4 h=$5
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- | tail -n +2 |
        awk '{ print $3 }'
}

last_shot() { ls "$E2E_TMP"/shots/*.png | tail -n 1; }

wait_shown()
{
    e2e_wait_window "$1" "$2" "$start_timeout" || {
        e2e_screenshot "no-$1"
        e2e_fail "no window '$1' of $2"
    }
}

exit_through_tray_menu()
{
    e2e_poll "$start_timeout" e2e_has_tray_icon "$1" || e2e_fail "no tray icon of $1"
    e2e_exit_through_tray_menu "$1"
}

# --- First start: the main window, the note and the clock ------------------
e2e_spawn app-1 "$app"
pid=$E2E_LAST_PID
wait_shown "$title" "$pid" >/dev/null
note=$(wait_shown "$note_title" "$pid")
clock=$(wait_shown "$clock_title" "$pid")
# Let the first tick fill the digits and the window manager settle.
sleep 2
read -r cx cy < <(window_xy "$clock")
e2e_log "clock at $cx,$cy"
# A first start's clock stands at the top right, where desktop icons are not
# (they start at the top left).
[ $((cx + 313)) -eq 1280 ] && [ "$cy" -lt 100 ] || e2e_fail "the first-start clock stands at $cx,$cy"
xdotool mousemove 5 795
e2e_screenshot first-start
with_clock=$(last_shot)

# --- Dragging any picture moves it ------------------------------------------
tx=$((cx + 230))
ty=$((cy + 260))
xdotool mousemove $((cx + 136)) $((cy + 20)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.05
    xdotool mousemove $((cx + 136 + step * 23)) $((cy + 20 + step * 26))
done
sleep 0.2
xdotool mouseup 1
moved() { [ "$(window_xy "$clock")" != "$cx $cy" ]; }
e2e_poll 5 moved || { e2e_screenshot not-dragged; e2e_fail "dragging the clock did not move it"; }
sleep 0.5
read -r nx ny < <(window_xy "$clock")
e2e_log "clock dragged to $nx,$ny"
[ $((nx - cx)) -gt 150 ] && [ $((ny - cy)) -gt 150 ] ||
    e2e_fail "the clock moved from $cx,$cy only to $nx,$ny"
xdotool mousemove 5 795
e2e_screenshot dragged
without_clock=$(last_shot)

# --- See-through: where the clock was, its white showed the desktop --------
# The panel itself was there (its light grey), but the rounded corner and the
# three white rows under the pictures show exactly what lies behind.
panel=$(pixels "$with_clock" $((cx + 131)) $((cy + 10)) 1 1)
case $panel in
'#D6DBCE'*) ;;
*) e2e_fail "the clock's blank cell shows $panel, not the panel's grey" ;;
esac
corner_before=$(pixels "$with_clock" "$cx" "$cy" 2 2)
corner_after=$(pixels "$without_clock" "$cx" "$cy" 2 2)
[ "$corner_before" = "$corner_after" ] ||
    e2e_fail "the clock's white corner was not see-through: $(echo $corner_before) vs $(echo $corner_after)"
rows_before=$(pixels "$with_clock" "$cx" $((cy + 39)) 313 3)
rows_after=$(pixels "$without_clock" "$cx" $((cy + 39)) 313 3)
[ "$rows_before" = "$rows_after" ] || e2e_fail "the clock's white bottom rows were not see-through"
# What lies behind is not all white, or the comparison would prove nothing.
grep -qv '^#FFFFFF' <<<"$rows_after" || e2e_fail "the desktop behind the clock is white; cannot tell"

# --- The next start puts the clock where it was left ------------------------
exit_through_tray_menu "$pid"
left=$("$reg" query HKLM 'Software\LantoShut\Loction' Left)
top=$("$reg" query HKLM 'Software\LantoShut\Loction' Top)
[ "$left" = "$((nx * 15))" ] && [ "$top" = "$((ny * 15))" ] ||
    e2e_fail "stored place $left,$top twips, expected $((nx * 15)),$((ny * 15))"

# Hotkeys 5, 6 and 7 (rows 4 to 6) for the last part.
fastkey='Software\LantoShut\FastKey'
for row in 4 5 6; do
    "$reg" set HKLM "$fastkey" "${row}ch" 1
    "$reg" set HKLM "$fastkey" "${row}co" Ctrl
    "$reg" set HKLM "$fastkey" "${row}tx" $((row + 1))
done

e2e_spawn app-2 "$app"
pid=$E2E_LAST_PID
clock=$(wait_shown "$clock_title" "$pid")
note=$(wait_shown "$note_title" "$pid")
sleep 1
[ "$(window_xy "$clock")" = "$nx $ny" ] ||
    e2e_fail "after the restart the clock is at $(window_xy "$clock"), not $nx,$ny"
e2e_screenshot restarted

# --- The clock's menu closes it; the note's close box closes it --------------
xdotool mousemove $((nx + 100)) $((ny + 20)) click 3
e2e_poll 10 e2e_popup_shown "$pid" || e2e_fail "right-click on the clock opened no menu"
e2e_screenshot clock-menu
xdotool key Up Return # 关闭时钟, the last entry
not_shown() { ! e2e_window_shown "$@"; }
e2e_poll 10 not_shown "$clock_title" "$pid" || e2e_fail "关闭时钟 did not close the clock"
xdotool windowactivate --sync "$note" key --clearmodifiers alt+F4
e2e_poll 10 not_shown "$note_title" "$pid" || e2e_fail "the close box did not close the note"

# --- Hotkeys 6, 7 and 5 open them ------------------------------------------
for pair in "ctrl+6:$note_title" "ctrl+7:$clock_title" "ctrl+5:$timer_title"; do
    keys=${pair%%:*}
    name=${pair#*:}
    xdotool key --clearmodifiers "$keys"
    e2e_poll 10 e2e_window_shown "$name" "$pid" || {
        e2e_screenshot "no-window-after-$keys"
        e2e_fail "$keys showed no window '$name'"
    }
done
# 窗体置顶 puts the note above other windows and takes it back, in place.
note=$(e2e_windows "$note_title" "$pid" | head -n 1)
above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above "$1"; }
note_at=$(window_xy "$note")
above "$note" && e2e_fail "a new note is already kept on top"
xdotool mousemove --window "$note" 14 242 click 1
e2e_poll 5 above "$note" || e2e_fail "窗体置顶 did not keep the note on top"
xdotool mousemove --window "$note" 14 242 click 1
e2e_poll 5 not_above "$note" || e2e_fail "clearing 窗体置顶 left the note on top"
[ "$(window_xy "$note")" = "$note_at" ] || e2e_fail "窗体置顶 moved the note"

# The note brightens when the pointer lands straight on its title bar, which
# sends the note itself no event, and fades when the pointer jumps away.
# On X the window manager's frame tells; nothing else looks.
opacity() { xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null | awk -F' = ' '{ print $2 }'; }
faint=$((150 * 16843009)) # alpha 150 of 255, as a fraction of 2^32 - 1
bright=$((220 * 16843009))
is_faint() { [ "$(opacity "$note")" = "$faint" ]; }
is_bright() { [ "$(opacity "$note")" = "$bright" ]; }
read -r note_x note_y < <(xwininfo -id "$note" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
for round in 1 2; do
    xdotool mousemove 5 795
    e2e_poll 5 is_faint || e2e_fail "the note is not faint with the pointer far away: $(opacity "$note")"
    xdotool mousemove $((note_x + 60)) $((note_y - 8))
    e2e_poll 5 is_bright || {
        e2e_screenshot note-title-bar
        e2e_fail "round $round: the note did not brighten under the pointer on its title bar"
    }
done
xdotool mousemove 5 795
e2e_poll 5 is_faint || e2e_fail "the note stayed bright after the pointer left its title bar"

timer=$(e2e_windows "$timer_title" "$pid" | head -n 1)
# 开始计时: the display counts from 00:30:00.
xdotool mousemove --window "$timer" 48 123 click 1
sleep 2.5
e2e_screenshot all-three
above "$timer" || e2e_fail "the countdown timer is not kept on top"

exit_through_tray_menu "$pid"
e2e_log "desktop tools passed"
