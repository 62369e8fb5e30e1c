#!/bin/bash
# Makes docs/print-window.png: quorvel started on an Xvfb display with the
# label sheet of the tests (tests/fixtures/label/sheet.lbl), which opens on
# the label canvas; File > Print (Ctrl-P) opens the print window, and the
# screen around it is taken with ImageMagick's import. Xvfb runs no window
# manager: the program draws the window's frame and title itself.
# Needs: xvfb xauth xdotool imagemagick (x11-xserver-utils for the
# background colour), and a built quorvel.
#   tools/print_screenshot.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build-run/quorvel}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x600x24" "$0" "$binary"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$here/tests/fixtures/label/sheet.lbl" "$home/sheet.lbl"
xsetroot -solid '#4f6f8f' 2>/dev/null || true
HOME=$home ASAN_OPTIONS=detect_leaks=0 "$binary" --reset-defaults "$home/sheet.lbl" &
app=$!
sleep ${QV_SHOT_WAIT:-10}
xdotool key ctrl+p
sleep ${QV_SHOT_WAIT:-10}
# The print window with its frame, and a few pixels of what lies around it.
eval "$(xdotool search --name '^Print$' getwindowgeometry --shell | tail -n 5)"
import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$here/docs/print-window.png"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
