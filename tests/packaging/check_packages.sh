#!/usr/bin/env bash
# Checks the installed layout, the desktop metadata, the Debian packages and the hardening of
# the packaged programs of a build.
#     check_packages.sh layout|metadata|debs|hardening BUILD_FOLDER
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

# The unit starts the server where its install put it: PREFIX/bin.
expect_exec_start() {
    local unit=$1 prefix=$2
    grep -qx "ExecStart=$prefix/bin/vintor-scores --listen 127.0.0.1:8077 --db /var/lib/vintor-scores/scores.db" "$unit" ||
        fail "$unit does not start $prefix/bin/vintor-scores: $(grep ExecStart= "$unit")"
}

# Both packages, made from this build into the folder given.
make_packages() {
    (cd "$build" && cpack -G DEB -B "$1" >/dev/null)
    local arch
    arch=$(dpkg --print-architecture)
    game=$1/vintor_3.0-1_$arch.deb
    server=$1/vintor-scores_3.0-1_$arch.deb
    expect_file "$game"
    expect_file "$server"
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
    local unit=$prefix/lib/systemd/system/vintor-scores.service
    expect_file "$unit"
    expect_exec_start "$unit" "$prefix"
    systemd-analyze verify --man=no "$unit"
    gzip -t "$prefix/share/man/man1/vintor-scores.1.gz"
    [ "$("$prefix/games/vintor" --version)" = "vintor 3.0" ] || fail "--version does not say 3.0"
    "$prefix/games/vintor" --help | grep -q VINTOR_SCORE_SERVER || fail "--help does not name VINTOR_SCORE_SERVER"
}

check_metadata() {
    local prefix=$work/prefix
    install_into "$prefix"
    desktop-file-validate "$prefix/share/applications/$id.desktop"
    # Menus hide the entry once the program is gone.
    grep -qx "TryExec=vintor" "$prefix/share/applications/$id.desktop" || fail "the desktop entry has no TryExec"
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
}

# The unit is verified inside the unpacked package, with the system's targets it refers to.
verify_unit() {
    local root=$1
    cp -a /usr/lib/systemd/system/*.target "$root/usr/lib/systemd/system/"
    systemd-analyze verify --man=no --root="$root" "$root/usr/lib/systemd/system/vintor-scores.service"
}

# The server package enables, starts, stops and forgets its service with scripts that a shell
# can read.
check_maintainer_scripts() {
    local control=$work/control
    dpkg-deb -e "$server" "$control"
    for script in postinst prerm postrm; do
        [ -x "$control/$script" ] || fail "the server package has no executable $script"
        sh -n "$control/$script" || fail "$script is not valid sh"
    done
    grep -q "deb-systemd-helper enable 'vintor-scores.service'" "$control/postinst" || fail "postinst does not enable the service"
    grep -q "deb-systemd-invoke stop 'vintor-scores.service'" "$control/prerm" || fail "prerm does not stop the service"
    grep -q "rm -rf /var/lib/private/vintor-scores" "$control/postrm" || fail "postrm does not remove the results on purge"
}

check_debs() {
    make_packages "$work/packages"
    [ "$(dpkg-deb -f "$game" Section)" = games ] || fail "the game is not in section games"
    dpkg-deb -f "$game" Depends | grep -q libqt6widgets6 || fail "no library dependencies found"
    dpkg-deb -f "$game" Depends | grep -qw fonts-wine || fail "the game does not depend on fonts-wine"
    check_maintainer_scripts
    lintian --fail-on error "$game" "$server"
    local root=$work/root
    dpkg -x "$game" "$root"
    dpkg -x "$server" "$root"
    [ -x "$root/usr/lib/vintor/vintor" ] || fail "the package holds no program"
    expect_file "$root/usr/lib/vintor/alsoft.conf"
    expect_file "$root/usr/share/icons/hicolor/256x256/apps/$id.png"
    [ "$("$root/usr/games/vintor" --version)" = "vintor 3.0" ] || fail "the packaged program does not say 3.0"
    expect_exec_start "$root/usr/lib/systemd/system/vintor-scores.service" /usr
    verify_unit "$root"
}

marked_for_control_flow() {
    readelf --notes "$1" | grep -q "x86 feature: IBT, SHSTK"
}

# The options hardening-check takes here. A program is marked for control-flow protection only
# when every object linked into it is, the C library's start files too, and Debian 12's are not;
# there every object of our own must be marked instead. hardening-check knows x86's marking only.
control_flow_options() {
    case $(dpkg --print-architecture) in
        amd64 | i386)
            marked_for_control_flow "$(c++ -print-file-name=Scrt1.o)" && return
            local object
            while IFS= read -r object; do
                marked_for_control_flow "$object" || fail "$object is not built with control-flow protection"
            done < <(find "$build/src" "$build/server" -name '*.o')
            ;;
    esac
    echo --nocfprotection
}

# Both packaged programs built with Debian's hardening flags, and stripped of the compiler's notes.
check_hardening() {
    local options
    options=$(control_flow_options)
    make_packages "$work/packages"
    local root=$work/root
    dpkg -x "$game" "$root"
    dpkg -x "$server" "$root"
    for program in "$root/usr/lib/vintor/vintor" "$root/usr/bin/vintor-scores"; do
        # shellcheck disable=SC2086 # no option, or one
        hardening-check $options "$program"
        if readelf --section-headers --wide "$program" | grep -qF " .comment "; then
            fail "$program keeps its .comment section"
        fi
    done
    local tags
    tags=$(lintian --display-info --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie,hardening-no-relro,binary-has-unneeded-section "$game" "$server")
    [ -z "$tags" ] || fail "lintian still finds: $tags"
}

"check_$mode"
echo "$mode: ok"
