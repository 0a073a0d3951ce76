#!/usr/bin/env bash
# The desktop clock on screens scaled by 2 and by 1.5: its white corners
# and the rows under its pictures show the desktop behind it, to the
# screen's pixel, and its panel is drawn where it should be.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

e2e_programs
app=$E2E_APP
clock_title="桌面时钟"
start_timeout=30

e2e_desktop_start

pixels()
{
    local file=$1 x=$2 y=$3 w=$4 h=$5
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- | tail -n +2 |
        awk '{ print $3 }'
}
last_shot() { ls "$E2E_TMP"/shots/*.png | tail -n 1; }

# A later start in the tray with only the clock, at 50,100 (logical pixels).
e2e_store First Main Yes
e2e_store Main IsClock 1
e2e_store Main IsDesk 0
e2e_store Loction Left 750
e2e_store Loction Top 1500

xdotool mousemove 5 795
e2e_screenshot desktop
desktop=$(last_shot)

for scale in 2 1.5; do
    QT_SCALE_FACTOR=$scale e2e_spawn "app-$scale" "$app"
    pid=$E2E_LAST_PID
    clock=$(e2e_wait_window "$clock_title" "$pid" "$start_timeout") || e2e_fail "no clock at scale $scale"
    # The first tick fills the digits and sets the shape once more.
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$clock" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    e2e_log "scale $scale: clock at $X,$Y, $WIDTH x $HEIGHT"
    e2e_screenshot "clock-at-$scale"
    shot=$(last_shot)
    # Where the pictures end, in the screen's pixels (39 logical rows).
    strip=$(awk -v s="$scale" 'BEGIN { v = 39 * s; print (v == int(v)) ? v : int(v) + 1 }')
    [ "$HEIGHT" -gt "$strip" ] || e2e_fail "the clock is $HEIGHT pixels high at scale $scale"
    below=$((HEIGHT - strip))

    # The middle of the blank cell (logical 136,10).
    read -r px py < <(awk -v s="$scale" 'BEGIN { print int(136 * s), int(10 * s) }')
    panel=$(pixels "$shot" $((X + px)) $((Y + py)) 1 1)
    case $panel in
    '#D6DBCE'*) ;;
    *) e2e_fail "scale $scale: the blank cell shows $panel, not the panel's grey" ;;
    esac
    # The right cap ends at 311 logical pixels; white lies beyond it.
    right=$(awk -v s="$scale" 'BEGIN { print int(311 * s) }')
    for corner in "$X $Y" "$((X + right - 2)) $Y" "$X $((Y + strip - 2))" \
        "$((X + right - 2)) $((Y + strip - 2))"; do
        read -r x y <<<"$corner"
        [ "$(pixels "$shot" "$x" "$y" 2 2)" = "$(pixels "$desktop" "$x" "$y" 2 2)" ] ||
            e2e_fail "scale $scale: the rounded corner at $x,$y is not see-through"
    done
    [ "$(pixels "$shot" "$X" $((Y + strip)) "$WIDTH" "$below")" = \
        "$(pixels "$desktop" "$X" $((Y + strip)) "$WIDTH" "$below")" ] ||
        e2e_fail "scale $scale: the $below rows under the pictures are not see-through"
    grep -qv '^#FFFFFF' <<<"$(pixels "$desktop" "$X" $((Y + strip)) "$WIDTH" "$below")" ||
        e2e_fail "the desktop behind the clock is white; cannot tell"

    e2e_poll "$start_timeout" e2e_has_tray_icon "$pid" || e2e_fail "no tray icon at scale $scale"
    e2e_exit_through_tray_menu "$pid"
done
e2e_log "passed"
