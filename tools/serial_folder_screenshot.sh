#!/bin/bash
# Makes docs/serial-folder.png: the folder of a serial run as the run's save
# panel shows it. quorvel is started on an Xvfb display in a folder holding
# an empty serial/, without a session bus (the program's own panel), the
# help window of the first start closed; a serial run of ten EAN-UCC 13
# codes, 590123412300 to 590123412309, is set up on the serial panel (first,
# last, step; Ctrl-E for EPS) and started with OK: the save panel asks for
# the place once, "serial/" is opened with a double click and Return writes
# the ten files there. OK again starts the run again: its save panel opens
# in that folder, and the panel listing the ten files is taken with
# ImageMagick's import. Xvfb runs no window manager: the program draws the
# frames itself.
# Needs: xvfb xauth xdotool imagemagick (x11-xserver-utils for the
# background colour), and a built quorvel.
#   tools/serial_folder_screenshot.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build-run/quorvel}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x700x24" "$0" "$binary"
fi
wait=${QV_SHOT_WAIT:-10}
home=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$home" || true
}
trap cleanup EXIT
work=$home/work
mkdir -p "$work/serial"

geometry() {  # X, Y, WIDTH, HEIGHT of the window of that title
  eval "$(xdotool search --onlyvisible --name "^$1\$" getwindowgeometry --shell | tail -n 5)"
}
click() {  # a point of the content of the window of that title (the frame
  # the program draws: a 1-pixel border, a 22-pixel title bar), clicks times
  geometry "$1"
  xdotool mousemove $((X + 1 + $2)) $((Y + 22 + $3)) click --repeat "${4:-1}" --delay 120 1
  sleep 2
}

xsetroot -solid '#4f6f8f' 2>/dev/null || true
(cd "$work" && HOME=$home ASAN_OPTIONS=detect_leaks=0 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
  exec "$binary") &
app=$!
sleep "$wait"
xdotool key Escape  # the help window of the first start
sleep 2
click 'Quorvel x11' 50 250  # the serial panel's tab
for field in "36 590123412300" "76 590123412309" "97 1"; do  # first, last, step
  set -- $field
  click 'Quorvel x11' 85 "$1"
  xdotool type --delay 100 "$2"
  sleep 1
done
click 'Quorvel x11' 30 160  # the panel, beside its fields
xdotool key ctrl+e
sleep 2
click 'Quorvel x11' 60 220  # OK
sleep "$wait"
# The save panel's first row, "serial/", opened with a double click; Return
# writes the run there.
click Save 42 48 2
xdotool key Return
sleep "$wait"
# The run again: its save panel shows the folder of the first.
click 'Quorvel x11' 60 220
sleep "$wait"
geometry Save
import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$here/docs/serial-folder.png"
