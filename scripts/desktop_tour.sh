#!/usr/bin/env bash
# The real program on a virtual X server with a window manager (openbox),
# driven as a user drives it with xdotool: pictures of the whole screen after
# each step, to be looked at one by one.
#   main-fetch.png  the main window after "Fetch" of the bundled example
#   picker.png      the field picker ("Fetch Field"); Escape then closes it
#   browse.png      the saved-query browse ("..."); Escape then closes it
#   error.png       the message box of a table that cannot be opened
#   maximised.png   the main window maximised (a double-click on its title)
#   geometry.txt    the main window's frame over ten starts (it must not move)
#   scripts/desktop_tour.sh [-o folder] [-b build/rel] [-d :21] [-s 1280x900]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=tour
build=$here/build/rel
display=:21
screen=1280x900
while getopts "o:b:d:s:" opt; do
  case $opt in
    o) out=$OPTARG ;;
    b) build=$OPTARG ;;
    d) display=$OPTARG ;;
    s) screen=$OPTARG ;;
    *) echo "usage: $0 [-o folder] [-b build-dir] [-d :N] [-s WxH]" >&2; exit 2 ;;
  esac
done
for tool in Xvfb openbox xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (xvfb, openbox, xdotool, x11-utils, imagemagick)" >&2; exit 2; }
done
program=$build/app/quillomar
[ -x "$program" ] || { echo "$0: $program is not built" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

mkdir "$work/run"
cp -r "$here/examples/." "$work/run/"
cd "$work/run"

main=""
start() {
  "$program" "\\query=Example" 2>>"$work/program.log" &
  app=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "Top Speed Quillomar" | head -1)
  sleep 1.5
}
stop() {
  xdotool windowactivate --sync "$main" key alt+F4 2>/dev/null || true
  for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}
# The client area's size in pixels gives the dialog units (545 x 400 as opened).
geometry() {
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "ax="$4} /Absolute upper-left Y/{print "ay="$4}
    /Relative upper-left X/{print "rx="$4} /Relative upper-left Y/{print "ry="$4} /Width:/{print "cw="$2} /Height:/{print "ch="$2}')"
}
# A click at dialog units (x, y) of the main window's client area.
click_units() {
  geometry "$main"
  xdotool mousemove "$((ax + $1 * cw / 545))" "$((ay + $2 * ch / 400))" click 1
}
shot() {
  sleep "${2:-1}"
  import -window root "$out/$1"
  echo "$out/$1"
}
wait_window() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -1
}

start
click_units 41 109            # Fetch
shot main-fetch.png 3
click_units 142 45            # Fetch Field (the one above SELECT)
picker=$(wait_window "All Fields")
shot picker.png
xdotool key Escape
sleep 1
xdotool search --onlyvisible --name "All Fields" >/dev/null && echo "$0: Escape left the picker open" >&2
click_units 531 110           # "..." : the saved queries
wait_window "Pick Query" >/dev/null
shot browse.png
xdotool key Escape
sleep 1
xdotool search --onlyvisible --name "Pick Query" >/dev/null && echo "$0: Escape left the browse open" >&2
click_units 170 18            # the input location: a table that is not there
xdotool key ctrl+a type "NOSUCH.TPS"
xdotool key Tab
click_units 41 109
shot error.png 2
xdotool key Return
sleep 1
geometry "$main"
xdotool mousemove "$((ax + cw / 2))" "$((ay - ry / 2))" click --repeat 2 --delay 80 1
shot maximised.png 2
xdotool mousemove "$((ax + cw / 2))" 5 click --repeat 2 --delay 80 1   # restored
sleep 1
stop

# Ten starts: the frame stays where it was.
: >"$out/geometry.txt"
for i in $(seq 10); do
  start
  geometry "$main"
  echo "start $i: frame $((ax - rx)),$((ay - ry)) client ${cw}x$ch" >>"$out/geometry.txt"
  stop
done
cat "$out/geometry.txt"
