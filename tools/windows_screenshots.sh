#!/bin/bash
# Makes docs/print-dialog.png, docs/prompt-window.png,
# docs/save-question.png and the help guide's pictures below: quorvel started on an Xvfb display with the label
# sheet of the tests (tests/fixtures/label/sheet.lbl).
#  - Its first barcode made an import item reading codes.csv: Ctrl-P opens
#    the print window, Return the print dialog (its papers by their names),
#    Return again saves the job as a PDF file, whose name the save panel
#    offers, and the first question of the import, the start record, comes.
#  - The frame of the label selected and moved with the arrow keys, Ctrl-Q
#    asks whether to save the changes.
#  - For the help guide, quorvel started without arguments: the help window
#    of the first start (docs/help-window.png), then (Escape closes it) the
#    settings window with its serial and import tabs clicked
#    (docs/serial-panel.png, docs/import-panel.png).
# Xvfb runs no window manager: the program draws the windows' frames itself.
# Needs: xvfb xauth xdotool imagemagick python3 (x11-xserver-utils for the
# background colour), and a built quorvel.
#   tools/windows_screenshots.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build-run/quorvel}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x600x24" "$0" "$binary"
fi
wait=${QV_SHOT_WAIT:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$home"
xsetroot -solid '#4f6f8f' 2>/dev/null || true
printf '590123412345\n400638133393\n978030640615\n' > codes.csv
# The label file's first item record starts at byte 204; its production
# bits at 32 into it (import: 2 << 1, with the text line on). The import
# file's name follows the item records (three of 2144 bytes) as a B32
# length and a length-prefixed name.
python3 - "$here/tests/fixtures/label/sheet.lbl" import.lbl <<'EOF'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<h', b, 204 + 32, 1 | 2 << 1)
end = 204 + 3 * 2144
assert b[end:end + 4] == b'\0\0\0\0'
name = b'\x09codes.csv'
b = b[:end] + struct.pack('>i', len(name)) + name + b[end + 4:]
open(sys.argv[2], 'wb').write(b)
EOF
cp "$here/tests/fixtures/label/sheet.lbl" edit.lbl

geometry() {  # X, Y, WIDTH, HEIGHT of the window of that title
  eval "$(xdotool search --name "^$1\$" getwindowgeometry --shell | tail -n 5)"
}
shot() {  # the window of that title, with a few pixels of what lies around it
  geometry "$1"
  import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$2"
}
click() {  # a point of the content of the window of that title (the frame
  # the program draws: a 1-pixel border, a 22-pixel title bar)
  geometry "$1"
  xdotool mousemove $((X + 1 + $2)) $((Y + 22 + $3)) click 1
  sleep 2
}

HOME=$home ASAN_OPTIONS=detect_leaks=0 "$binary" --reset-defaults import.lbl &
app=$!
sleep "$wait"
xdotool key Escape  # the help window of the first start
sleep 2
xdotool key ctrl+p
sleep "$wait"
xdotool key Return  # the print window's Print
sleep "$wait"
shot Print "$here/docs/print-dialog.png"
xdotool key Return  # Save as PDF (no printer here): the save panel
sleep "$wait"
xdotool key Return  # its offered name
sleep "$wait"
shot 'Your Answer' "$here/docs/prompt-window.png"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

HOME=$home ASAN_OPTIONS=detect_leaks=0 "$binary" edit.lbl &
app=$!
sleep "$wait"
eval "$(xdotool search --name 'edit.lbl' getwindowgeometry --shell | tail -n 5)"
# The label lies from (32, 52) of the canvas's content, under its 22-pixel
# title bar; the frame item's lower edge, then five steps right.
xdotool mousemove $((X + 1 + 32 + 120)) $((Y + 22 + 52 + 95)) click 1
sleep 2
xdotool key --delay 150 Right Right Right Right Right
sleep 2
xdotool key ctrl+q
sleep "$wait"
eval "$(xdotool search --name 'Question' getwindowgeometry --shell | tail -n 5)"
import -window root -crop "$((WIDTH + 160))x$((HEIGHT + 120))+$((X - 80))+$((Y - 60))" +repage "$here/docs/save-question.png"
xdotool key ctrl+d
wait "$app" 2>/dev/null || true

rm -rf "$home/.config"  # the first start again: the help window shows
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
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
