#!/usr/bin/env bash
# Checks the installed layout, the desktop metadata, the window's class and icon, the server's
# manual page, the hardening of a hardened build's programs, and the Debian packages that
# debian/ makes.
#     check_packages.sh layout|metadata|window|manual|hardening|debian BUILD_FOLDER
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=org.vintor.Vintor
# ctest's mark for a check whose tools are missing here.
skipped=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Skips the check where a tool it needs is missing.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing"; exit $skipped; }
    done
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
    grep -qx "ExecStart=$prefix/bin/vintor-scores --listen 127.0.0.1:8077 --db /var/lib/vintor-scores/scores.db --ticket-key /var/lib/vintor-scores/tickets.key" "$unit" ||
        fail "$unit does not start $prefix/bin/vintor-scores: $(grep ExecStart= "$unit")"
}

# The game in a private folder beside its sound tuning, reached through games/; the desktop's
# files where desktops look for them; the server with its unit.
check_layout() {
    local prefix=$work/prefix
    install_into "$prefix"
    [ -x "$prefix/lib/games/vintor/vintor" ] || fail "the program is not in lib/games/vintor"
    expect_file "$prefix/lib/games/vintor/alsoft.conf"
    [ "$(readlink "$prefix/games/vintor")" = ../lib/games/vintor/vintor ] || fail "games/vintor is not a relative link to the program"
    [ -x "$prefix/games/vintor" ] || fail "games/vintor does not reach the program"
    expect_file "$prefix/share/applications/$id.desktop"
    expect_file "$prefix/share/metainfo/$id.metainfo.xml"
    for size in 16 32 48 64 128 256; do
        local icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
        expect_file "$icon"
        file "$icon" | grep -q "$size x $size" || fail "$icon is not $size x $size"
    done
    expect_file "$prefix/share/man/man6/vintor.6"
    [ -x "$prefix/bin/vintor-scores" ] || fail "the score server is not in bin"
    local unit=$prefix/lib/systemd/system/vintor-scores.service
    expect_file "$unit"
    expect_exec_start "$unit" "$prefix"
    systemd-analyze verify --man=no "$unit"
    expect_file "$prefix/share/man/man1/vintor-scores.1"
    [ "$("$prefix/games/vintor" --version)" = "vintor 3.0" ] || fail "--version does not say 3.0"
    [ "$("$prefix/bin/vintor-scores" --version)" = "vintor-scores 3.0" ] || fail "the server's --version does not say 3.0"
    "$prefix/games/vintor" --help | grep -q VINTOR_SCORE_SERVER || fail "--help does not name VINTOR_SCORE_SERVER"
}

check_metadata() {
    local prefix=$work/prefix
    install_into "$prefix"
    local entry=$prefix/share/applications/$id.desktop
    desktop-file-validate "$entry"
    # Menus hide the entry once the program is gone, and know its window by the class the
    # program gives it.
    grep -qx "TryExec=vintor" "$entry" || fail "the desktop entry has no TryExec"
    grep -qx "StartupWMClass=$id" "$entry" || fail "the desktop entry does not name the window class $id"
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
    local shot
    shot=$(sed -n 's|.*<image[^>]*>.*/\(screenshots/[^<]*\)</image>.*|\1|p' "$prefix/share/metainfo/$id.metainfo.xml")
    [ -n "$shot" ] || fail "the AppStream data shows no screenshot"
    expect_file "$source/packaging/$shot"
}

# Every option the server's --help lists is in its manual page.
check_manual() {
    local options option page=$work/vintor-scores.1
    options=$("$build/vintor-scores" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || fail "vintor-scores --help lists no options"
    sed 's/\\-/-/g' "$source/packaging/vintor-scores.1" >"$page"
    for option in $options; do
        grep -q -- "^\.B[IR]* $option\b" "$page" || fail "the manual page does not describe $option"
        grep -A1 -- "^\.RB \[ $option\b" "$page" >/dev/null || [ "$option" = --help ] ||
            fail "the manual page's synopsis does not show $option"
    done
}

# Inside a virtual display: the class of the game's window, found by the desktop id as its X11
# class (what the desktop entry's StartupWMClass names), and the sizes of its icon.
window_properties() {
    "$1" &
    local game=$! window=
    for _ in $(seq 100); do
        window=$(xdotool search --class "^$2\$" 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -n "$window" ]; then
        xprop -id "$window" WM_CLASS
        xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u
    fi
    kill "$game"
    wait "$game" 2>/dev/null || true
}

check_window() {
    need xvfb-run xdotool xprop
    local properties
    properties=$(QT_QPA_PLATFORM=xcb xvfb-run -a \
        bash -c "$(declare -f window_properties); window_properties \"\$0\" \"\$1\"" "$build/vintor" "$id")
    grep -qx "WM_CLASS(STRING) = \"vintor\", \"$id\"" <<<"$properties" || fail "no window of class $id: $properties"
    # Qt hands the window manager the sizes it chooses from those the icon has.
    grep -qx "Icon (16 x 16)" <<<"$properties" || fail "the window has no icon: $properties"
}

marked_for_control_flow() {
    readelf --notes "$1" | grep -q "x86 feature: IBT, SHSTK"
}

# The options hardening-check takes for programs built from the objects in the folder given. A
# program is marked for control-flow protection only when every object linked into it is, the C
# library's start files too, and Debian 12's are not; there every object of our own must be
# marked instead. hardening-check knows x86's marking only.
control_flow_options() {
    case $(dpkg --print-architecture) in
        amd64 | i386)
            marked_for_control_flow "$(c++ -print-file-name=Scrt1.o)" && return
            local object
            while IFS= read -r object; do
                marked_for_control_flow "$object" || fail "$object is not built with control-flow protection"
            done < <(find "$@" -name '*.o')
            ;;
    esac
    echo --nocfprotection
}

# Both programs, as built, with Debian's hardening flags (cmake/Hardening.cmake).
check_hardening() {
    local options
    options=$(control_flow_options "$build/src" "$build/server")
    # shellcheck disable=SC2086 # no option, or one
    hardening-check $options "$build/vintor" "$build/vintor-scores"
}

# The source tree as a release holds it: the files git knows, without build folders.
copy_source() {
    mkdir -p "$1"
    git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && xargs -0 cp --parents -t "$1")
}

# What the two packages hold, beside their documentation: the unit where this release's systemd
# looks for units, the sound tuning where an administrator edits it, linked from beside the game.
expected_files() {
    cat <<EOF
$(pkg-config --variable=systemdsystemunitdir systemd)/vintor-scores.service
/etc/vintor/alsoft.conf
/usr/bin/vintor-scores
/usr/games/vintor
/usr/lib/games/vintor/alsoft.conf
/usr/lib/games/vintor/vintor
/usr/share/applications/$id.desktop
$(for size in 16 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x$size/apps/$id.png"; done)
/usr/share/lintian/overrides/vintor
/usr/share/lintian/overrides/vintor-scores
/usr/share/man/man1/vintor-scores.1.gz
/usr/share/man/man6/vintor.6.gz
/usr/share/metainfo/$id.metainfo.xml
EOF
}

# A root of its own for dpkg, whose maintainer scripts run outside it with DPKG_ROOT set.
in_root() {
    dpkg --root="$root" --log=/dev/null --force-script-chrootless --force-depends --force-not-root "$@" \
        >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg $* failed"; }
}

# Installs, removes and purges both packages there: the files arrive and go, the service is
# enabled and forgotten, and the results outlive a removal but not a purge.
check_install_cycle() {
    root=$work/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    in_root --install "$@"
    local listed
    listed=$(dpkg --root="$root" -L vintor vintor-scores | while read -r path; do [ -d "$root$path" ] || echo "$path"; done |
        grep -v '^/usr/share/doc/' | sort)
    [ "$listed" = "$(expected_files | sort)" ] || fail "the packages hold: $listed"
    # OpenAL Soft finds the tuning beside the program; dpkg keeps an administrator's edits of it.
    [ "$(readlink "$root/usr/lib/games/vintor/alsoft.conf")" = /etc/vintor/alsoft.conf ] ||
        fail "the game's alsoft.conf does not lead to /etc/vintor/alsoft.conf"
    dpkg-query --root="$root" -W -f='${Conffiles}' vintor | grep -q '^ /etc/vintor/alsoft.conf ' ||
        fail "/etc/vintor/alsoft.conf is not a conffile"
    local wanted=$root/etc/systemd/system/multi-user.target.wants/vintor-scores.service
    [ -L "$wanted" ] || fail "installing does not enable the service"
    mkdir -p "$root/var/lib/private/vintor-scores"
    ln -s private/vintor-scores "$root/var/lib/vintor-scores"
    echo results >"$root/var/lib/private/vintor-scores/scores.db"
    in_root --remove vintor vintor-scores
    [ ! -e "$root/usr/bin/vintor-scores" ] || fail "removing leaves the server behind"
    expect_file "$root/var/lib/private/vintor-scores/scores.db"
    in_root --purge vintor vintor-scores
    [ ! -e "$root/var/lib/private/vintor-scores" ] || fail "purging leaves the results behind"
    [ ! -L "$root/var/lib/vintor-scores" ] || fail "purging leaves the link to the results behind"
    [ ! -L "$wanted" ] || fail "purging leaves the service enabled"
}

# Whether a package is installed on this machine.
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The packages' own tests (debian/tests) on this machine, autopkgtest's null testbed, which
# installs the packages and what the tests need with apt; packages it brought are purged again.
check_autopkgtests() {
    local tree=$1 brought=() package
    shift
    for package in vintor vintor-scores; do
        installed "$package" || brought+=("$package")
    done
    local result=0
    autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" "$@" "$tree/" -- null \
        >"$work/autopkgtest.log" 2>&1 || result=$?
    [ ${#brought[@]} -eq 0 ] || dpkg --purge "${brought[@]}" >/dev/null
    [ "$result" -eq 0 ] || { tail -40 "$work/autopkgtest.log"; fail "autopkgtest failed ($result)"; }
    cat "$work/autopkgtest/summary"
}

# Builds the source package's binaries with dpkg-buildpackage in a copy of the tree, then checks
# them with lintian and hardening-check, installs them into a root of their own and runs their
# autopkgtests here.
check_debian() {
    need dpkg-buildpackage dh lintian hardening-check autopkgtest
    # autopkgtest installs the packages on this machine.
    [ "$(id -u)" -eq 0 ] || { echo "autopkgtest needs root to install the packages"; exit $skipped; }
    # A folder that stays where it is from run to run, so that a compiler cache finds its objects.
    local top=$build/debian-package
    rm -rf "$top"
    copy_source "$top/vintor"
    # A compiler cache's base folder would have the compiler see paths of its own making, and
    # write them into the debugging symbols.
    (cd "$top/vintor" && env -u CCACHE_BASEDIR DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b \
        >"$top/build.log" 2>&1) ||
        { tail -40 "$top/build.log"; fail "dpkg-buildpackage failed"; }
    local arch changes
    arch=$(dpkg --print-architecture)
    changes=$top/vintor_3.0-1_$arch.changes
    expect_file "$changes"
    for package in vintor vintor-scores vintor-dbgsym vintor-scores-dbgsym; do
        expect_file "$top/${package}_3.0-1_$arch.deb"
    done
    local game=$top/vintor_3.0-1_$arch.deb server=$top/vintor-scores_3.0-1_$arch.deb
    [ "$(dpkg-deb -f "$game" Section)" = games ] || fail "the game is not in section games"
    dpkg-deb -f "$game" Depends | grep -q libqt6widgets6 || fail "no library dependencies found"
    dpkg-deb -f "$game" Depends | grep -qw fonts-wine || fail "the game does not depend on fonts-wine"
    dpkg-deb -f "$game" Recommends | grep -qw vintor-scores || fail "the game does not recommend the server"
    # Every tag left is overridden with its reason in debian/.
    lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$changes"
    local unpacked=$work/unpacked options
    dpkg -x "$game" "$unpacked"
    dpkg -x "$server" "$unpacked"
    options=$(control_flow_options "$top/vintor/obj-"*)
    # shellcheck disable=SC2086 # no option, or one
    hardening-check $options "$unpacked/usr/lib/games/vintor/vintor" "$unpacked/usr/bin/vintor-scores"
    check_install_cycle "$game" "$server"
    check_autopkgtests "$top/vintor" "$game" "$server"
    rm -rf "$top"
}

"check_$mode"
echo "$mode: ok"
