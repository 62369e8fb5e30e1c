#!/bin/bash
# Makes docs/canvas.png: quorvel started on an Xvfb display with the label
# file docs/canvas-label.labl (a barcode, a text and an oval, written by the
# test CanvasTest.AThreeItemLabel), which opens on the label canvas with its
# rulers and the tool palette; the screen taken with ImageMagick's import.
# Xvfb runs no window manager: the program draws the frames and titles itself.
# Needs: xvfb xauth imagemagick (x11-xserver-utils for the background
# colour), and a built quorvel.
#   tools/canvas_screenshot.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build-run/quorvel}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x600x24" "$0" "$binary"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$here/docs/canvas-label.labl" "$home/label.labl"
xsetroot -solid '#4f6f8f' 2>/dev/null || true
cd "$home"  # the canvas takes the name it is given as its title
HOME=$home ASAN_OPTIONS=detect_leaks=0 "$binary" --reset-defaults label.labl &
app=$!
sleep ${QV_SHOT_WAIT:-10}
import -window root -crop 1280x560+0+0 +repage "$here/docs/canvas.png"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
