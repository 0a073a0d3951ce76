#!/usr/bin/env bash
# A long run of the program on the test desktop, for memory growth and the
# size of the settings store: the period checker reads four enabled windows
# (none of them now) every 50 ms; every REARM_SECONDS the countdown's stored
# settings are written again through lantoshut-reg (as 定时关机's dialog
# stores them); after 30 s and then every DIALOG_SECONDS the hotkey dialog
# is opened from the tray menu and saved with 确定. Prints peak RSS (VmHWM) and RSS after 1, 10
# and 30 minutes (or the fractions of SOAK_MINUTES that exist), and the
# store's size at the end.
#
# Usage: bench/soak.sh [BIN_DIR]   (default build/bin)
# Environment: SOAK_MINUTES (30), REARM_SECONDS (180), DIALOG_SECONDS (300),
# SOAK_TRACE=1 prints RSS after every re-arm and every dialog save, to tell
# a one-time warm-up from growth per action.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/bin}
app="$bin/lantoshut"
reg="$bin/lantoshut-reg"
minutes=${SOAK_MINUTES:-30}
rearm=${REARM_SECONDS:-180}
dialog_every=${DIALOG_SECONDS:-300}
for tool in "$app" "$reg"; do
    [ -x "$tool" ] || { echo "no $tool; build first" >&2; exit 1; }
done

# shellcheck source=../tests/e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
e2e_desktop_start
store="$XDG_CONFIG_HOME/lantoshut/registry.sqlite3"

kb() { awk -v k="$1" '$1 == k ":" { print $2 }' "/proc/$2/status"; }
trace() {
    [ "${SOAK_TRACE:-0}" = 1 ] || return 0
    printf '  %5ss %-12s %s kB RSS\n' "$(($(date +%s) - start))" "$1" "$(kb VmRSS "$pid")"
}

# A first start writes the defaults; the soak runs on a later start.
e2e_spawn first "$app"
pid=$E2E_LAST_PID
e2e_wait_window "岚拓关机助手" "$pid" 30 >/dev/null || e2e_fail "no first start"
kill -TERM "$pid"
e2e_wait_pid "$pid" 10 >/dev/null || true

now_s=$(date +%s)
for n in 1 2 3 4; do
    from=$((now_s + n * 3600 + 600))
    "$reg" set HKLM 'Software\LantoShut\Part' "Start$n" "$(date -d "@$from" '+%-H:%M:%S')"
    "$reg" set HKLM 'Software\LantoShut\Part' "End$n" "$(date -d "@$((from + 1800))" '+%-H:%M:%S')"
    "$reg" set HKLM 'Software\LantoShut\Part' "check$n" 1
done

e2e_spawn soak "$app"
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "no tray icon"

start=$(date +%s)
end=$((start + minutes * 60))
next_rearm=$((start + rearm))
# The first save comes early, inside the first minute: the dialog's first
# opening loads what every later one shares (about 5 MB of fonts, glyphs
# and style), which is warm-up, not growth.
next_dialog=$((start + 30))
declare -A rss_at
saves=0
rearms=0
while [ "$(date +%s)" -lt "$end" ]; do
    sleep 5
    e2e_running "$pid" || e2e_fail "the program ended during the soak"
    t=$(($(date +%s) - start))
    for mark in 1 10 30; do
        if [ -z "${rss_at[$mark]:-}" ] && [ "$t" -ge $((mark * 60)) ]; then
            rss_at[$mark]="$(kb VmRSS "$pid") kB RSS, $(kb VmHWM "$pid") kB peak"
        fi
    done
    if [ "$(date +%s)" -ge "$next_rearm" ]; then
        "$reg" set HKLM 'Software\LantoShut\Shut' Style 0
        "$reg" set HKLM 'Software\LantoShut\Shut' IsToday 0
        rearms=$((rearms + 1))
        trace "re-arm $rearms"
        next_rearm=$((next_rearm + rearm))
    fi
    if [ "$(date +%s)" -ge "$next_dialog" ]; then
        e2e_open_tray_menu "$pid"
        xdotool key q # 快捷键设置(&Q)
        if dialog=$(e2e_wait_window "快捷键设置" "$pid" 10); then
            xdotool mousemove --window "$dialog" 87 254 click 1 # 确定
            saves=$((saves + 1))
            sleep 2
            trace "save $saves"
        fi
        next_dialog=$((next_dialog + dialog_every))
    fi
done

echo
echo "=== LantoShut soak: ${minutes} min, four windows enabled, $rearms re-arms, $saves hotkey saves ==="
for mark in 1 10 30; do
    printf '  after %2d min: %s\n' "$mark" "${rss_at[$mark]:-(not reached)}"
done
printf '  at the end:   %s kB RSS, %s kB peak   (aim: no growth beyond 1 MB after the first minute)\n' \
    "$(kb VmRSS "$pid")" "$(kb VmHWM "$pid")"
printf '  store size:   %s bytes (-wal %s bytes)\n' "$(stat -c %s "$store")" \
    "$(stat -c %s "$store-wal" 2>/dev/null || echo 0)"
kill -TERM "$pid"
e2e_wait_pid "$pid" 10 >/dev/null || true
