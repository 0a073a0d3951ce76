#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing
# LantoShut need. Idempotent: apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
    # libraries
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6opengl6-dev
    qt6-multimedia-dev libsqlite3-dev
    # Qt's own texts (file dialog, text-box menu, message-box buttons) in Chinese
    qt6-translations-l10n
    libx11-dev libx11-xcb-dev libxext-dev libxcb1-dev libxcb-screensaver0-dev libxcb-keysyms1-dev
    libbenchmark-dev
    # the test desktop
    xvfb openbox trayer xdotool x11-utils x11-xkb-utils imagemagick
    # a StatusNotifier panel (XFCE's), which tells a click as one activation
    xfce4-panel xfconf
    # XFCE's session manager, which saves and restores a session
    xfce4-session
    # the X server's idle count, read by the idle test
    libxss1
    # the Wayland test desktop
    weston xwayland libglib2.0-bin
    fonts-noto-cjk dbus dbus-x11 python3-dbusmock
    # the accessibility bus and a reader's view of it
    at-spi2-core python3-pyatspi
    # GLib reads the autostart entry back in its test
    python3-gi gir1.2-glib-2.0
    # tools used by tests and benchmarks
    sqlite3 strace procps python3
    # building the .deb and checking it and its desktop files
    dpkg-dev fakeroot lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
