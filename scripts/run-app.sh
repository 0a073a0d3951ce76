#!/usr/bin/env bash
# Installs what LantoShut needs, builds it in build/ and runs it.
#
# With a display the program runs in the foreground as usual. Without one
# (a server, a container, CI) it is started on a private X desktop with a
# tray and fresh settings, so its first-start window shows; a screenshot of
# that screen is saved as build/screenshot.png and everything is stopped.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

launcher=()
if command -v ccache >/dev/null && ccache --show-stats >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
fi
cmake -S . -B build -G Ninja "${launcher[@]}"
# What running needs: the program, the screenshot helper it starts from
# beside itself and the two command-line tools. The tests and benchmarks
# are left to scripts/run-tests.sh; building them here took most of the
# first run's time.
cmake --build build -j "$(nproc)" --target lantoshut snapshot lantoshut-reg lantoshut-lunar

app="$root/build/bin/lantoshut"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$app"
fi

# shellcheck source=../tests/e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
e2e_desktop_start
e2e_spawn lantoshut "$app"
pid=$E2E_LAST_PID
if ! e2e_wait_window "岚拓关机助手" "$pid" 30 >/dev/null; then
    cat "$E2E_TMP/lantoshut.log" >&2
    e2e_fail "the main window did not appear within 30 s"
fi
# Let the clock tick once and the tray icon dock before the picture.
e2e_poll 10 e2e_has_tray_icon "$pid" || true
sleep 1
shot="$root/build/screenshot.png"
import -window root "$shot"
echo "LantoShut ran on a private X display (no display was set)."
echo "Screenshot: $shot"
