#!/usr/bin/env bash
# Turns this checkout into a runnable Windows folder: build-windows/LantoShut/
# with lantoshut.exe, its tools, the Qt and MinGW libraries they need, the
# sound, the skin and the read-me; then the installer
# (build-windows/LantoShut-<version>-setup.exe) and a portable zip of the
# folder (build-windows/LantoShut-<version>-win64.zip).
#
# The first run builds Qt for Windows from Debian's own qt6-base source
# (about 2,000 CPU seconds, 17 minutes on 2 quiet cores) into a cache
# folder under $XDG_CACHE_HOME; later runs reuse it while the Qt version and
# the options below match.
# LANTOSHUT_QT_ARCHIVES may name a folder of prebuilt Qt archives
# (qt6-base-<version>-win64-mingw.tar.xz, each holding qt-install/ with its
# lantoshut-stamp): one whose stamp is one of the two computed below is
# unpacked instead of building.
#
# Usage: scripts/build-windows.sh [--tests | --deps-only | --qt-only]
#   --tests      also builds the unit tests, for scripts/test-windows.sh
#   --deps-only  only installs the packages
#   --qt-only    installs the packages and builds (or finds) Qt, nothing more
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_tests=OFF
mode=${1:-}
case "$mode" in
"" | --tests | --deps-only | --qt-only) ;;
*) echo "usage: $0 [--tests | --deps-only | --qt-only]" >&2; exit 2 ;;
esac
[ "$mode" = "--tests" ] && build_tests=ON

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# --- the cross tools -------------------------------------------------------
bash "$root/scripts/install-deps.sh"
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
          binutils-mingw-w64-x86-64 wine64 dpkg-dev xz-utils nsis)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ "$mode" = "--deps-only" ] && exit 0

# --- Qt for Windows, built once ---------------------------------------------
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)   # e.g. 6.4.2+dfsg-10
qt_upstream=${qt_version%%+*}
qt_upstream=${qt_upstream%%-*}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/lantoshut-win
toolchain=$root/cmake/mingw-w64-x86_64.cmake
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    # Debian's source leaves out the tablet header; the Windows platform
    # plugin of this Qt needs OpenGL.
    -DFEATURE_dbus=OFF -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_openssl=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)
# Parts of qtbase the program and its tests never use: modules (Xml,
# Concurrent), image formats (pictures are PNG, built into QtGui), TLS
# (notices and network time come over plain TCP), the Direct2D platform
# plugin, the touch plugin, Vulkan and the Markdown and ODF text formats.
# Leaving them out shortens a Qt build. Direct2D itself stays, as Qt builds
# its DirectWrite font engine only with it, and FreeType stays for the
# offscreen platform plugin the tests run on.
qt_trim=(
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_networklistmanager=OFF
    -DFEATURE_direct2d1_1=OFF -DFEATURE_tuiotouch=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
)
# What a cached Qt was built from. A Qt built here is built trimmed; one
# built without the trim (the earlier archives) holds everything the trimmed
# one does and is used as well. Anything else builds Qt anew.
stamp_for()
{
    printf '%s' "qt6-base $qt_version
$(x86_64-w64-mingw32-g++-posix --version | head -1)
$*
$(sed -e '/^#/d' "$toolchain")"
}
stamp_text=$(stamp_for "${qt_options[@]}" "${qt_trim[@]}")
stamp_untrimmed=$(stamp_for "${qt_options[@]}")
stamp_fits() { [ "$1" = "$stamp_text" ] || [ "$1" = "$stamp_untrimmed" ]; }
qt_prefix=$cache/qt-install
cached_stamp_matches()
{
    [ -f "$qt_prefix/lantoshut-stamp" ] && stamp_fits "$(cat "$qt_prefix/lantoshut-stamp")"
}

# unpack_matching_archive: unpacks the first archive of $LANTOSHUT_QT_ARCHIVES
# whose Qt fits what this script would build; false when none does.
unpack_matching_archive()
{
    local folder=${LANTOSHUT_QT_ARCHIVES:-} archive
    [ -n "$folder" ] && [ -d "$folder" ] || return 1
    for archive in "$folder"/qt6-base-*-win64-mingw.tar.xz; do
        [ -f "$archive" ] || continue
        if ! stamp_fits "$(tar -xOJf "$archive" qt-install/lantoshut-stamp 2>/dev/null)"; then
            echo "Qt for Windows: $(basename "$archive") was built otherwise, not used"
            continue
        fi
        local started=$SECONDS
        rm -rf "$qt_prefix"
        mkdir -p "$cache"
        if tar -xJf "$archive" -C "$cache" && cached_stamp_matches; then
            echo "Qt for Windows unpacked from $archive in $((SECONDS - started)) s"
            return 0
        fi
        echo "Qt for Windows: $(basename "$archive") did not unpack" >&2
        rm -rf "$qt_prefix"
    done
    return 1
}

# children_cpu: sets cpu to the whole CPU seconds (user and system) that
# this script's finished children have used so far, comparable across
# machines and loads where the wall time is not. `times` is a builtin and
# must run in this shell, not in a pipe or $(...); its second line is the
# children's.
children_cpu()
{
    local file
    file=$(mktemp)
    times >"$file"
    cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, k, /[ms]/)
                         printf "%d", u[1] * 60 + u[2] + k[1] * 60 + k[2] }' "$file")
    rm -f "$file"
}

if cached_stamp_matches; then
    echo "Qt $qt_upstream for Windows: reusing $qt_prefix"
elif unpack_matching_archive; then
    :
else
    echo "Qt $qt_upstream for Windows: building into $qt_prefix (about 17 minutes on 2 quiet cores)"
    started=$(date +%s)
    children_cpu
    cpu_before=$cpu
    # Debian's source of the same Qt the Linux build uses, through a
    # deb-src entry made from this machine's own Debian source.
    src_list=/etc/apt/sources.list.d/lantoshut-qt-src.sources
    if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        [ -f /etc/apt/sources.list.d/debian.sources ] ||
            { echo "no /etc/apt/sources.list.d/debian.sources to take the source entry from" >&2; exit 1; }
        python3 - /etc/apt/sources.list.d/debian.sources <<'EOF' | $SUDO tee "$src_list" >/dev/null
import re, sys
stanzas = [s for s in open(sys.argv[1]).read().split("\n\n") if s.strip()]
out = [re.sub(r"^Types:.*$", "Types: deb-src", s, flags=re.M).strip()
       for s in stanzas
       if re.search(r"^Types:.*\bdeb\b", s, re.M) and "security" not in s]
print("\n\n".join(out))
EOF
        $SUDO apt-get update -q
    fi
    rm -rf "$cache/src" "$cache/qt-build" "$qt_prefix"
    mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get source -q --download-only "qt6-base=$qt_version" &&
        dpkg-source -q -x qt6-base_*.dsc qt6-base >/dev/null)
    cmake -S "$cache/src/qt6-base" -B "$cache/qt-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" "${qt_trim[@]}"
    cmake --build "$cache/qt-build" --parallel "$(nproc)"
    cmake --install "$cache/qt-build" >/dev/null
    printf '%s' "$stamp_text" >"$qt_prefix/lantoshut-stamp"
    # The build tree and the source are not needed again.
    rm -rf "$cache/qt-build" "$cache/src"
    children_cpu
    echo "Qt for Windows built in $(( $(date +%s) - started )) s ($((cpu - cpu_before)) CPU s)"
fi

[ "$mode" = "--qt-only" ] && exit 0

# --- LantoShut ------------------------------------------------------------
build=$root/build-windows
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" \
    -DCMAKE_BUILD_TYPE=Release \
    -DLANTOSHUT_BUILD_TESTS="$build_tests" -DLANTOSHUT_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"

# --- the runnable folder ------------------------------------------------------
dist=$build/LantoShut
rm -rf "$dist"
mkdir -p "$dist/plugins/platforms" "$dist/plugins/styles" "$dist/translations"
for exe in lantoshut lantoshut-reg lantoshut-lunar snapshot; do
    cp "$build/bin/$exe.exe" "$dist/"
done
for f in "$build"/bin/*; do
    case "$f" in *.exe) ;; *) [ -f "$f" ] && cp "$f" "$dist/" ;; esac
done
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network; do
    cp "$qt_prefix/bin/$dll.dll" "$dist/"
done
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$dist/plugins/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$dist/plugins/styles/"
# The MinGW runtime the compiler links against.
for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    found=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
    [ -f "$found" ] || { echo "the cross compiler does not know $dll" >&2; exit 1; }
    cp "$found" "$dist/"
done
# Qt's own texts in Chinese, from the same Qt version's Linux package.
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dist/translations/"
printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' >"$dist/qt.conf"
# Debugging symbols stay in the build tree; the folder only needs the code.
find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
echo "Windows folder: $dist ($(du -sh "$dist" | cut -f1))"

# --- the installer and the portable zip --------------------------------------
version=$(sed -n 's/^project(LantoShut VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
installer=$build/LantoShut-$version-setup.exe
zip=$build/LantoShut-$version-win64.zip
# The installer brings exactly the gathered files, and its uninstaller
# removes exactly those.
python3 "$root/packaging/windows/installer-files.py" "$dist" >"$build/installer-files.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$build/installer-files.nsh" \
    -DICON="$root/resources/windows/lantoshut.ico" -DOUTFILE="$installer" \
    "$root/packaging/windows/lantoshut.nsi"
rm -f "$zip"
(cd "$build" && python3 -m zipfile -c "$zip" LantoShut)
echo "Installer: $installer ($(du -h "$installer" | cut -f1)); portable: $zip ($(du -h "$zip" | cut -f1))"
