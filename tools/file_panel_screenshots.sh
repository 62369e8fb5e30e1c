#!/bin/bash
# Makes docs/file-panel-own.png and docs/file-panel-portal.png: quorvel
# started on an Xvfb display, File > Open (Ctrl-O) in a folder holding a few
# files, and the panel that answers taken with ImageMagick's import:
#  - without a session bus, the program's own panel (the label files shown,
#    the kinds of file offered below the list);
#  - with a session bus of its own whose services include the XDG desktop
#    portal (the bus daemon started with XDG_CURRENT_DESKTOP=GNOME, so that
#    the portal starts its GTK back end), the desktop's own chooser.
# Needs: xvfb xauth xdotool imagemagick dbus-daemon xdg-desktop-portal
# xdg-desktop-portal-gtk (x11-xserver-utils for the background colour), and
# a built quorvel.
#   tools/file_panel_screenshots.sh [QUORVEL_BINARY]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build-run/quorvel}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$binary"
fi
home=$(mktemp -d)
bus=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
  # The portal's services unmount what they mounted once their bus goes.
  sleep 2
  rm -rf "$home" || true
}
trap cleanup EXIT
mkdir -p "$home/Labels/Archive"
cp "$here/tests/fixtures/label/sheet.lbl" "$home/Labels/sheet.lbl"
cp "$here/tests/fixtures/label/sheet.lbl" "$home/Labels/shelf edge.lbl"
printf 'code,name\n' > "$home/Labels/records.csv"
printf 'notes\n' > "$home/Labels/notes.txt"
xsetroot -solid '#4f6f8f' 2>/dev/null || true

# Opens the program in the folder, gives it Ctrl-O and takes the window of
# the title that answers (with a few pixels of what lies around it) into the
# file; the program is stopped afterwards.
shot() {
  local title=$1 out=$2
  (cd "$home/Labels" && HOME=$home ASAN_OPTIONS=detect_leaks=0 exec "$binary" --reset-defaults) &
  app=$!
  sleep "${QV_SHOT_WAIT:-10}"
  # The help window of a first start is closed (its Close button, 409, 96
  # in its content, below the 22-pixel title bar the program draws), so
  # that it covers nothing.
  local help
  help=$(xdotool search --name '^Quorvel Help$' | head -n 1)
  [ -n "$help" ] && xdotool mousemove --window "$help" 410 118 click 1 && sleep 2
  xdotool key ctrl+o
  sleep "${QV_SHOT_WAIT:-10}"
  local window
  window=$(xdotool search --onlyvisible --name "^$title\$" | tail -n 1)
  if [ -n "${QV_SHOT_KEYS:-}" ]; then
    xdotool key --window "$window" "$QV_SHOT_KEYS"
    sleep 2
  fi
  eval "$(xdotool getwindowgeometry --shell "$window" | tail -n 5)"
  import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$out"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent shot Open "$here/docs/file-panel-own.png"

# The portal's services keep their settings and recent files in the
# temporary home, settings in memory, and start no accessibility bus.
address_file=$home/bus
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
  GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_CURRENT_DESKTOP=GNOME \
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$address_file" 4>"$home/bus.pid"
bus=$(cat "$home/bus.pid")
# The chooser shows the home folder (Alt-Home) rather than its recent files.
QV_SHOT_KEYS=alt+Home DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address_file") shot Open "$here/docs/file-panel-portal.png"
