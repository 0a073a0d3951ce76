#!/usr/bin/env bash
# The Windows stage: builds the Windows folder with its unit tests
# (scripts/build-windows.sh; the first run also builds Qt for Windows) and
# runs them under Wine in a private, throw-away Wine prefix, headless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_started=$SECONDS
bash "$root/scripts/build-windows.sh" --tests
build_time=$((SECONDS - build_started))

# Debian's wine64 package puts the loader and the server outside PATH.
export WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$WINE")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
work=$(mktemp -d /tmp/lantoshut-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cleanup() {
    # Only this prefix's Wine server, which this script started.
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
echo "Making a Wine prefix"
started=$(date +%s)
"$WINE" wineboot --init >/dev/null 2>&1
# Wine's display-less driver: the tests run with no X display, yet a
# program's hidden windows (the one that hears the system's broadcasts)
# can be made.
"$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$wineserver" -w
prefix_time=$(( $(date +%s) - started ))
echo "Wine prefix ready in $prefix_time s"

status=0
tests_started=$SECONDS
ctest --test-dir "$root/build-windows" -L unit --output-on-failure -j2 || status=1
for script in "$root"/tests/windows/*.sh; do
    [ -e "$script" ] || continue
    echo "== $(basename "$script")"
    bash "$script" "$root/build-windows/LantoShut" || status=1
done
echo "Windows stage parts: Qt and cross build ${build_time} s, Wine prefix ${prefix_time} s, tests $((SECONDS - tests_started)) s"
exit $status
