#!/usr/bin/env bash
# Takes title.png, the AppStream screenshot: the game's window on its title screen, on a
# virtual X display, without sound. Needs xvfb-run, xdotool and ImageMagick's import.
#     packaging/screenshots/take_title.sh PROGRAM
# e.g. with build/package/vintor; commit the title.png it writes beside itself.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

# Runs inside the virtual display: start the game, wait for its window (known by the desktop id
# it gives itself), let the title screen settle, and take the window alone.
shoot() {
    "$1" &
    local game=$! window=
    for _ in $(seq 100); do
        window=$(xdotool search --class '^org\.vintor\.Vintor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { kill "$game"; echo "the game showed no window" >&2; exit 1; }
    sleep 2
    # No dates in the file, so that taking it again writes the same bytes.
    import -window "$window" -depth 8 -define png:exclude-chunks=date,time +set date:create +set date:modify "$2"
    kill "$game"
    wait "$game" || true
}
QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c "$(declare -f shoot); shoot \"\$0\" \"\$1\"" "$program" "$here/title.png"
file "$here/title.png"
