#!/bin/sh
# Runs one command on a virtual screen and takes a picture of the whole screen.
#
#   tools/screenshot.sh [-d SECONDS] [-s WxH] OUTPUT.png COMMAND [ARGS...]
#   tools/screenshot.sh --readme [DIR]
#
# The command gets SECONDS (default 3) to draw itself; then the screen is
# written to OUTPUT.png and both the command and the virtual screen are ended.
# DISPLAY :99 is used; set SCREENSHOT_DISPLAY to use another one.
#
# --readme makes the README's pictures (default DIR: docs/): two copies of
# the built quorv32, Ann and Bob, on a temporary chat root, side by side;
# both join one channel and say a few lines. It uses DISPLAY :99 and :100.
set -eu

if [ "${1:-}" = "--readme" ]; then
    here=$(cd "$(dirname "$0")/.." && pwd)
    out=${2:-$here/docs}
    mkdir -p "$out"
    work=$(mktemp -d)
    # A program directory of its own, pointed at an empty chat root.
    mkdir -p "$work/prog" "$work/root/DATA"
    cp "$here/build/bin/quorv32" "$here/build/bin/Quorvel.hlp" "$work/prog/"
    cp "$here/build/bin/QUORVEL.INI" "$work/root/"
    printf '[Access]\nDirectory=%s\n' "$work/root" >"$work/prog/Quorvel.Ini"
    # Each copy has a virtual screen of its own (there is no window manager
    # to share one), and the pictures are put side by side afterwards.
    da=${SCREENSHOT_DISPLAY:-:99}
    db=:$((${da#:} + 1))
    pids=
    for d in "$da" "$db"; do
        Xvfb "$d" -screen 0 800x560x24 -nolisten tcp >/dev/null 2>&1 &
        pids="$pids $!"
    done
    trap 'kill $pids 2>/dev/null || true; rm -rf "$work"' EXIT
    for d in "$da" "$db"; do
        tries=0
        until DISPLAY=$d xdotool getmouselocation >/dev/null 2>&1; do
            tries=$((tries + 1))
            if [ $tries -gt 50 ]; then echo "Xvfb did not start on $d" >&2; exit 1; fi
            sleep 0.1
        done
    done
    say() { # display, text: typed into the focused control, then Enter
        DISPLAY=$1 xdotool type --delay 20 "$2"
        DISPLAY=$1 xdotool key Return
        sleep 1.5
    }
    # Each copy with a home of its own: nothing lands in the account's.
    . "$here/tools/own-home.sh"
    (quorvel_own_home "$work/home-ann" && DISPLAY=$da QT_QPA_PLATFORM=xcb exec "$work/prog/quorv32" Ann 2>/dev/null) &
    pids="$pids $!"
    (quorvel_own_home "$work/home-bob" && DISPLAY=$db QT_QPA_PLATFORM=xcb exec "$work/prog/quorv32" Bob 2>/dev/null) &
    pids="$pids $!"
    sleep 3
    DISPLAY=$da import -window root -crop 800x240+0+0 +repage "$out/channel-list.png"
    say "$da" "/JOIN Lunch"
    say "$db" "/JOIN Lunch"
    sleep 1
    say "$da" "Anyone for lunch at noon?"
    say "$db" "Yes, the usual place"
    say "$da" "/ME is booking a table"
    sleep 1
    DISPLAY=$da import -window root -crop 800x448+0+0 +repage "$work/ann.png"
    DISPLAY=$db import -window root -crop 800x448+0+0 +repage "$work/bob.png"
    convert "$work/ann.png" "$work/bob.png" +append "$out/two-windows.png"
    # Small pictures for the README: a few colours are plenty for windows.
    for png in "$out/channel-list.png" "$out/two-windows.png"; do
        convert "$png" -colors 64 -strip "$png"
        echo "$png"
    done
    exit 0
fi

delay=3
size=1280x1024
while getopts d:s: option; do
    case $option in
        d) delay=$OPTARG ;;
        s) size=$OPTARG ;;
        *) echo "usage: $0 [-d SECONDS] [-s WxH] OUTPUT.png COMMAND [ARGS...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
    echo "usage: $0 [-d SECONDS] [-s WxH] OUTPUT.png COMMAND [ARGS...]" >&2
    exit 2
fi
output=$1
shift
display=${SCREENSHOT_DISPLAY:-:99}

Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
command_pid=
cleanup() {
    # The command ends first, while its screen is still there: a program that
    # tidies up on SIGTERM must not lose its display halfway through.
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Wait for the server to take connections rather than for a fixed time.
tries=0
until DISPLAY=$display xdpyinfo >/dev/null 2>&1 || DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 50 ]; then echo "Xvfb did not start on $display" >&2; exit 1; fi
    sleep 0.1
done

DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" &
command_pid=$!
sleep "$delay"
DISPLAY=$display import -window root "$output"
echo "$output"
