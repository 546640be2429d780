#!/usr/bin/env bash
# with-window-manager.sh COMMAND [ARGS...]
#
# Runs COMMAND on a private X server (Xvfb, 1280x800) under a real window manager (openbox),
# so that a test sees window frames, a work area and activation as a desktop user does.
# DISPLAY is set and QT_QPA_PLATFORM=xcb; both servers are stopped on exit, and the exit
# status is COMMAND's.
set -euo pipefail

die() { echo "with-window-manager: $*" >&2; exit 1; }
[ $# -ge 1 ] || die "usage: with-window-manager.sh COMMAND [ARGS...]"
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || die "$tool not found (run scripts/install-deps.sh)"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dictview-wm.XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it once it accepts clients.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 -u "$displayfd" display || true
exec {displayfd}>&-
[ -n "$display" ] || { cat "$tmp/xvfb.log" >&2; die "Xvfb did not start"; }
export DISPLAY=":$display"

# A configuration of our own, so the user's openbox settings never change what a test sees.
# A 40-pixel margin at the bottom stands for a taskbar: the work area is less than the screen.
[ -f /etc/xdg/openbox/rc.xml ] || die "openbox's rc.xml not found"
sed '/<margins>/,/<\/margins>/s|<bottom>0</bottom>|<bottom>40</bottom>|' /etc/xdg/openbox/rc.xml >"$tmp/rc.xml"
# On a loaded machine openbox has now and then failed to open a display that had just
# started to take clients: it is given a second and third try before the test is given up.
for _ in 1 2 3; do
  openbox --config-file "$tmp/rc.xml" >>"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
  || { cat "$tmp/openbox.log" >&2; die "openbox did not take the display"; }

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
