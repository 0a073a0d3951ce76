#!/usr/bin/env bash
# The .deb as a user gets it: unpacked into a temporary folder (dpkg-deb -x,
# so no root and nothing outside the test's folder), it holds every file a
# desktop expects; that copy answers --help and --version without a display
# and without creating settings; started with fresh settings it shows its
# window and tray icon and finds its skin, sound and screenshot program; the
# autostart entry it writes names that copy. A copy missing its sound says so.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=desktop.sh
source "$here/desktop.sh"

deb=${1:?usage: package.sh PACKAGE.deb}
[ -f "$deb" ] || e2e_fail "no package at $deb (the package_deb test builds it)"
title="岚拓关机助手"
start_timeout=30

e2e_desktop_start

root="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$root" || e2e_fail "dpkg-deb -x failed"
dpkg-deb -c "$deb" >"$E2E_TMP/contents.txt"
app="$root/usr/bin/lantoshut"

# --- Every shipped file where a desktop looks for it -----------------------
expected=(
    usr/bin/lantoshut usr/bin/lantoshut-reg usr/bin/lantoshut-lunar
    usr/libexec/lantoshut/snapshot
    usr/share/lantoshut/adamant.she usr/share/lantoshut/tixing.wav
    usr/share/applications/lantoshut.desktop
    usr/share/metainfo/org.lantoshut.LantoShut.metainfo.xml
    usr/share/man/man1/lantoshut.1.gz usr/share/man/man1/lantoshut-reg.1.gz
    usr/share/man/man1/lantoshut-lunar.1.gz
    usr/share/doc/lantoshut/copyright usr/share/doc/lantoshut/changelog.gz
)
for size in 16 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/lantoshut.png")
done
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || e2e_fail "the package lacks /$file"
done
for program in usr/bin/lantoshut usr/bin/lantoshut-reg usr/bin/lantoshut-lunar usr/libexec/lantoshut/snapshot; do
    [ -x "$root/$program" ] || e2e_fail "/$program is not executable"
done
# Nothing from the build machine: no build paths, nothing outside /usr.
if awk '{ print $NF }' "$E2E_TMP/contents.txt" | grep -v '^\./usr/' | grep -qv '^\./$'; then
    e2e_fail "the package holds files outside /usr: $(awk '{ print $NF }' "$E2E_TMP/contents.txt" | grep -v '^\./usr/')"
fi
# The menu shows the Chinese name with the icon installed above.
grep -qxF 'Name[zh_CN]=岚拓关机助手' "$root/usr/share/applications/lantoshut.desktop" &&
    grep -qxF 'Icon=lantoshut' "$root/usr/share/applications/lantoshut.desktop" ||
    e2e_fail "the menu entry lacks the Chinese name or the icon"
ver=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Package)" = lantoshut ] || e2e_fail "the package is not called lantoshut"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || e2e_fail "the package's section is not utils"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || e2e_fail "Depends names no Qt library"
e2e_log "package $ver holds all ${#expected[@]} files"

# --- --help and --version: no display, no settings --------------------------
help=$(env -u DISPLAY "$app" --help) || e2e_fail "--help ended with status $?"
grep -q '^用法: lantoshut \[选项\]' <<<"$help" || e2e_fail "--help printed: $help"
version=$(env -u DISPLAY "$app" --version) || e2e_fail "--version ended with status $?"
[ "$version" = "lantoshut $ver" ] || e2e_fail "--version printed '$version', the package is $ver"
status=0
env -u DISPLAY "$app" --no-such-option 2>"$E2E_TMP/usage.txt" || status=$?
[ "$status" -eq 1 ] || e2e_fail "an unknown option ended with status $status"
grep -q "没有选项 'no-such-option'" "$E2E_TMP/usage.txt" || e2e_fail "no usage error for an unknown option"
left=$(find "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" -mindepth 1)
[ -z "$left" ] || e2e_fail "--help or --version left files: $left"

# --- The unpacked copy starts with fresh settings ---------------------------
docked_or_gone() { e2e_has_tray_icon "$1" || ! e2e_running "$1"; }

e2e_spawn unpacked "$app"
pid=$E2E_LAST_PID
window=$(e2e_wait_window "$title" "$pid" "$start_timeout") || e2e_fail "the unpacked copy showed no main window"
e2e_poll "$start_timeout" docked_or_gone "$pid" && e2e_running "$pid" ||
    e2e_fail "the unpacked copy has no tray icon"
e2e_screenshot unpacked-first-start
if grep -i 'missing file\|cannot find\|not found\|no such file' "$E2E_TMP/unpacked.log" >&2; then
    e2e_fail "the unpacked copy misses one of its files"
fi

# 设置 → 系统设置, then 确定 with 开机自启动 ticked as it is by default.
autostart="$XDG_CONFIG_HOME/autostart/lantoshut.desktop"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+s
e2e_poll 10 e2e_popup_shown "$pid" || e2e_fail "alt+s opened no 设置 menu"
xdotool key Return
dialog=$(e2e_wait_window "简单设置" "$pid" 10) || e2e_fail "系统设置 opened no settings window"
e2e_screenshot settings
xdotool mousemove --window "$dialog" 81 140 click 1
e2e_poll 10 test -f "$autostart" || e2e_fail "确定 wrote no autostart entry"
grep -qxF "Exec=\"$app\" --tray" "$autostart" || e2e_fail "the autostart entry does not start $app: $(cat "$autostart")"

e2e_exit_through_tray_menu "$pid"
e2e_log "the unpacked copy passed"

# --- A copy without its sound names the missing file ------------------------
broken="$E2E_TMP/broken"
cp -a "$root" "$broken"
rm "$broken/usr/share/lantoshut/tixing.wav"
export XDG_CONFIG_HOME="$E2E_TMP/config-broken"
mkdir -p "$XDG_CONFIG_HOME"
e2e_spawn broken "$broken/usr/bin/lantoshut"
pid=$E2E_LAST_PID
e2e_wait_window "$title" "$pid" "$start_timeout" >/dev/null || e2e_fail "the copy without its sound did not start"
e2e_poll "$start_timeout" docked_or_gone "$pid" || e2e_fail "the copy without its sound has no tray icon"
grep -q "missing file tixing.wav (looked in $broken/usr/share/lantoshut and $broken/usr/bin)" \
    "$E2E_TMP/broken.log" || e2e_fail "the copy without its sound gave no warning: $(cat "$E2E_TMP/broken.log")"
e2e_exit_through_tray_menu "$pid"
e2e_log "passed"
