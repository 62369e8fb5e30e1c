#!/bin/bash
# Makes the pictures of the help guide that no other script takes:
# docs/help-window.png, docs/serial-panel.png, docs/import-panel.png and
# docs/label-setup.png. quorvel started on an Xvfb display without
# arguments: the help window of the first start, then (Escape closes it) the
# settings window with its serial and import tabs clicked, then File > New
# Label (Ctrl-N) with its sheet setup. Each window is cropped with a few
# pixels of what lies around it. Xvfb runs no window manager: the program
# draws the windows' frames itself (a 1-pixel border, a 22-pixel title bar).
# Needs: xvfb xauth xdotool imagemagick (x11-xserver-utils for the
# background colour), and a built quorvel.
#   tools/guide_screenshots.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build-run/quorvel}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$binary"
fi
wait=${QV_SHOT_WAIT:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$home"
xsetroot -solid '#4f6f8f' 2>/dev/null || true

geometry() {  # X, Y, WIDTH, HEIGHT of the window of that title
  eval "$(xdotool search --name "^$1\$" getwindowgeometry --shell | tail -n 5)"
}
shot() {  # the window of that title, with a few pixels of what lies around it
  geometry "$1"
  import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$2"
}
click() {  # a point of the content of the window of that title
  geometry "$1"
  xdotool mousemove $((X + 1 + $2)) $((Y + 22 + $3)) click 1
  sleep 2
}

HOME=$home ASAN_OPTIONS=detect_leaks=0 "$binary" --reset-defaults &
app=$!
sleep "$wait"
shot 'Quorvel Help' "$here/docs/help-window.png"
xdotool key Escape
sleep 2
# The picture tabs of the settings window: serial, then import.
click 'Quorvel x11' 50 250
shot 'Quorvel x11' "$here/docs/serial-panel.png"
click 'Quorvel x11' 84 250
shot 'Quorvel x11' "$here/docs/import-panel.png"
xdotool key ctrl+n
sleep "$wait"
shot 'Label Setup' "$here/docs/label-setup.png"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
