#!/usr/bin/env bash
# Checks the installed layout, the desktop metadata and the Debian packages of a build.
#     check_packages.sh layout|metadata|debs BUILD_FOLDER
set -euo pipefail

mode=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=org.vintor.Vintor

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expect_file() {
    [ -f "$1" ] || fail "missing $1"
}

install_into() {
    for component in game server; do
        cmake --install "$build" --prefix "$1" --component "$component" >/dev/null
    done
}

# The game in a private folder beside its sound tuning, reached through games/; the desktop's
# files where desktops look for them; the server with its unit.
check_layout() {
    local prefix=$work/prefix
    install_into "$prefix"
    [ -x "$prefix/lib/vintor/vintor" ] || fail "the program is not in lib/vintor"
    expect_file "$prefix/lib/vintor/alsoft.conf"
    [ "$(readlink "$prefix/games/vintor")" = ../lib/vintor/vintor ] || fail "games/vintor is not a relative link to the program"
    [ -x "$prefix/games/vintor" ] || fail "games/vintor does not reach the program"
    expect_file "$prefix/share/applications/$id.desktop"
    expect_file "$prefix/share/metainfo/$id.metainfo.xml"
    for size in 16 32 48 64 128 256; do
        local icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
        expect_file "$icon"
        file "$icon" | grep -q "$size x $size" || fail "$icon is not $size x $size"
    done
    gzip -t "$prefix/share/man/man6/vintor.6.gz"
    [ -x "$prefix/bin/vintor-scores" ] || fail "the score server is not in bin"
    expect_file "$prefix/lib/systemd/system/vintor-scores.service"
    gzip -t "$prefix/share/man/man1/vintor-scores.1.gz"
    [ "$("$prefix/games/vintor" --version)" = "vintor 3.0" ] || fail "--version does not say 3.0"
    "$prefix/games/vintor" --help | grep -q VINTOR_SCORE_SERVER || fail "--help does not name VINTOR_SCORE_SERVER"
}

check_metadata() {
    local prefix=$work/prefix
    install_into "$prefix"
    desktop-file-validate "$prefix/share/applications/$id.desktop"
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
}

# The unit is verified inside the unpacked package, with the system's targets it refers to.
verify_unit() {
    local root=$1
    cp -a /usr/lib/systemd/system/*.target "$root/usr/lib/systemd/system/"
    systemd-analyze verify --man=no --root="$root" "$root/usr/lib/systemd/system/vintor-scores.service"
}

check_debs() {
    local packages=$work/packages
    (cd "$build" && cpack -G DEB -B "$packages" >/dev/null)
    local arch
    arch=$(dpkg --print-architecture)
    local game=$packages/vintor_3.0-1_$arch.deb
    local server=$packages/vintor-scores_3.0-1_$arch.deb
    expect_file "$game"
    expect_file "$server"
    [ "$(dpkg-deb -f "$game" Section)" = games ] || fail "the game is not in section games"
    dpkg-deb -f "$game" Depends | grep -q libqt6widgets6 || fail "no library dependencies found"
    lintian --fail-on error "$game" "$server"
    local root=$work/root
    dpkg -x "$game" "$root"
    dpkg -x "$server" "$root"
    [ -x "$root/usr/lib/vintor/vintor" ] || fail "the package holds no program"
    expect_file "$root/usr/lib/vintor/alsoft.conf"
    expect_file "$root/usr/share/icons/hicolor/256x256/apps/$id.png"
    [ "$("$root/usr/games/vintor" --version)" = "vintor 3.0" ] || fail "the packaged program does not say 3.0"
    verify_unit "$root"
}

"check_$mode"
echo "$mode: ok"
