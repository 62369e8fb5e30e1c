#!/bin/bash
# Makes docs/print-dialog.png, docs/prompt-window.png and
# docs/save-question.png: quorvel started on an Xvfb display with the label
# sheet of the tests (tests/fixtures/label/sheet.lbl).
#  - Its first barcode made an import item reading codes.csv: Ctrl-P opens
#    the print window, Return the print dialog (its papers by their names),
#    Return again saves the job as a PDF file, whose name the save panel
#    offers, and the first question of the import, the start record, comes.
#  - The frame of the label selected and moved with the arrow keys, Ctrl-Q
#    asks whether to save the changes.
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

shot() {  # the window of that title, with a few pixels of what lies around it
  eval "$(xdotool search --name "^$1\$" getwindowgeometry --shell | tail -n 5)"
  import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$2"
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
