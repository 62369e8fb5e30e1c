#!/bin/bash
# Makes docs/settings-window.png: quorvel started without arguments on an
# Xvfb display, the help window closed with its Close button, an EAN-13
# typed into the code field and Return pressed, the screen taken with
# ImageMagick's import. Xvfb runs no window manager: the program draws the
# windows' frames and titles itself; the menu bar is the application's own
# strip across the top of the screen.
# Needs: xvfb xauth xdotool imagemagick (x11-xserver-utils for the
# background colour), and a built quorvel.
#   tools/settings_screenshot.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build-run/quorvel}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 640x400x24" "$0" "$binary"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
xsetroot -solid '#4f6f8f' 2>/dev/null || true
HOME=$home ASAN_OPTIONS=detect_leaks=0 "$binary" --reset-defaults &
app=$!
sleep ${QV_SHOT_WAIT:-10}
# The help window's Close button (the window's content starts at 160, 120).
xdotool mousemove 569 216 click 1
sleep 2
# The code field of the settings window, the code, then Return for OK.
# (Clicked twice: the first click may only give the window the keyboard.)
xdotool mousemove 70 120 click 1
sleep 2
xdotool click 1
sleep 2
xdotool type --delay 100 "590123412345"
sleep 3
xdotool key Return
sleep ${QV_SHOT_WAIT:-10}
import -window root -crop 400x340+0+0 +repage "$here/docs/settings-window.png"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
