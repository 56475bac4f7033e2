#!/usr/bin/env bash
# Checks an installed tarvik as a packager does, from a built tree
# (scripts/check_package.sh [BUILD_DIR], default build/): installs it into a
# scratch root and runs the programs from there, validates the desktop
# entry, the software centre's data and the file types, builds the Debian
# package, runs lintian on it (every tag not overridden in
# packaging/lintian-overrides fails) and runs the programs unpacked from it.
# Nothing is installed into the system and the user's folders are never
# read: HOME points into the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath "${1:-build}")
src=$PWD
version=$(sed -nE 's/^project\(tarvik VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "check_package: $*" >&2
    exit 1
}
export HOME=$scratch/home
unset XDG_CONFIG_HOME XDG_STATE_HOME
mkdir -p "$HOME"

# The programs of an installed tree (usr/ below ROOT) answer, and the
# browser-menu switch names the installed host and extension.
check_programs() {
    local usr=$1/usr
    "$usr/bin/tarvik-grab" --help >/dev/null || fail "$usr/bin/tarvik-grab --help failed"
    "$usr/bin/tarvik-grab" --links --full --base http://h/ "$src/samples/sample.html" \
        >"$scratch/links" || fail "tarvik-grab could not scan the sample page"
    grep -qx 'http://h/downloads/tarvik-0.1.tar.gz' "$scratch/links" ||
        fail "tarvik-grab's scan of the sample page lacks its first link"
    [ "$(QT_QPA_PLATFORM=offscreen "$usr/bin/tarvik" --version)" = "tarvik $version" ] ||
        fail "$usr/bin/tarvik --version does not say tarvik $version"
    "$usr/lib/tarvik/tvie-host" --browser-menu on >"$scratch/menu" ||
        fail "tvie-host --browser-menu on failed"
    grep -q "\"path\": \"$usr/lib/tarvik/tvie-host\"" \
        "$HOME/.config/chromium/NativeMessagingHosts/org.tarvik.tvie.json" ||
        fail "the host manifest does not name $usr/lib/tarvik/tvie-host"
    grep -q "$usr/share/tarvik/browser-extension " "$scratch/menu" ||
        fail "the switch does not name $usr/share/tarvik/browser-extension"
    "$usr/lib/tarvik/tvie-host" --browser-menu off >/dev/null
}

echo "-- install into a scratch root"
DESTDIR=$scratch/root cmake --install "$dir" --prefix /usr >/dev/null
usr=$scratch/root/usr
check_programs "$scratch/root"
# Nothing is written beside an installed program, even by root.
[ "$(ls -A "$usr/bin")" = "$(printf 'tarvik\ntarvik-grab')" ] ||
    fail "bin/ holds more than tarvik and tarvik-grab: $(ls -A "$usr/bin" | tr '\n' ' ')"

echo "-- desktop entry, software centre data, file types"
desktop-file-validate "$usr/share/applications/tarvik.desktop"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.tarvik.tarvik.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.tarvik.tarvik.metainfo.xml"
cp -r "$usr/share/mime" "$scratch/mime"
update-mime-database "$scratch/mime" >/dev/null
for type in x-tarvik-list x-tarvik-filterdeck; do
    [ -f "$scratch/mime/application/$type.xml" ] || fail "the file type application/$type is not made"
done
for size in 16 22 24 32 48 64 128 256; do
    file "$usr/share/icons/hicolor/${size}x$size/apps/tarvik.png" | grep -q "$size x $size" ||
        fail "the ${size} px icon is missing or of another size"
done

echo "-- man pages and shell completion"
# They come with tarvik-grab's option table: every page must format without
# a warning, every completion script must parse.
for page in "$usr"/share/man/man1/*.1*; do
    [ -e "$page" ] || continue
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
for completion in "$usr"/share/bash-completion/completions/*; do
    [ -e "$completion" ] || continue
    bash -n "$completion" || fail "$completion does not parse"
done

echo "-- the Debian package"
(cd "$dir" && cpack -G DEB -B "$scratch/deb" >/dev/null)
deb=$(ls "$scratch"/deb/tarvik_"$version"_*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'libcurl4' || fail "the package does not depend on libcurl4"
[ "$(dpkg-deb -f "$deb" Recommends)" = "aria2 | wget, chromium | firefox-esr" ] ||
    fail "the package recommends $(dpkg-deb -f "$deb" Recommends)"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
echo "lintian: no tag beyond the overrides"
dpkg-deb -x "$deb" "$scratch/unpacked"
check_programs "$scratch/unpacked"
echo "package checks passed: $(basename "$deb")"
