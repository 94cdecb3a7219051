#!/bin/sh
# Runs one command on a virtual screen and takes a picture of the whole screen.
#
#   tools/screenshot.sh [-d SECONDS] [-s WxH] OUTPUT.png COMMAND [ARGS...]
#
# The command gets SECONDS (default 3) to draw itself; then the screen is
# written to OUTPUT.png and both the command and the virtual screen are ended.
# DISPLAY :99 is used; set SCREENSHOT_DISPLAY to use another one.
set -eu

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
