#!/usr/bin/env bash
# Starts the real program on its own Xvfb display and checks that the main window appears with
# its title, that each way of ending it (close button, SIGTERM, SIGINT, SIGHUP) exits with status 0,
# and that the window fills the screen at first and later opens on its saved frame while usable.
set -euo pipefail
binary="$1"
here="$(cd "$(dirname "$0")" && pwd)"
if [[ -z "${ZV_INSIDE_XVFB:-}" ]]; then
  ZV_INSIDE_XVFB=1 exec "$here/../../scripts/with-xvfb" 1600x1000 "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
export HOME="$(mktemp -d)"
export XDG_CONFIG_HOME="$HOME/.config"
settings="$XDG_CONFIG_HOME/zelvoview/host.ini"

start() {
  "$binary" >"$HOME/out.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 300); do
    # Once shown, not merely made: before it is mapped the window stands at 1x1.
    window="$(xdotool search --onlyvisible --name '^ZelvoView Pro$' 2>/dev/null | head -1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  if [[ -z "$window" ]]; then
    echo "no window titled 'ZelvoView Pro' appeared"; cat "$HOME/out.log"; kill "$pid" || true; exit 1
  fi
}

finish() {
  local how="$1" status=0
  wait "$pid" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "$how: exit status $status"; cat "$HOME/out.log"; exit 1
  fi
  echo "$how: exit status 0"
}

# Waits for the window to reach "x,y wxh"; there is no window manager to move it meanwhile.
expect_geometry() {
  local want="$1" got=""
  for _ in $(seq 1 100); do
    got="$(xdotool getwindowgeometry "$window" | awk '/Position:/{p=$2} /Geometry:/{g=$2} END{print p" "g}')"
    [[ "$got" == "$want" ]] && return 0
    sleep 0.1
  done
  echo "window at '$got', expected '$want'"; kill "$pid" || true; exit 1
}

save_frame() {
  mkdir -p "$(dirname "$settings")"
  printf '[ZelvoViewMainWindow]\nframe=@Rect(%s)\ncontent=@Rect(%s)\n' "$1" "$1" >"$settings"
}

# First launch: the whole screen (no panels under Xvfb); closing keeps the frame.
start; expect_geometry "0,0 1600x1000"
python3 "$here/x11_close_window.py" "$window"; finish "close button"
grep -q '^\[ZelvoViewMainWindow\]' "$settings" || { echo "no frame saved in $settings"; exit 1; }

# A usable saved frame comes back; one 1022 px wide (minimum 1024, less one) does not.
save_frame "100 80 1200 700"
start; expect_geometry "100,80 1200x700"; kill -TERM "$pid"; finish "SIGTERM"
save_frame "100 80 1022 700"
start; expect_geometry "0,0 1600x1000"; kill -INT "$pid"; finish "SIGINT"
start; kill -HUP "$pid"; finish "SIGHUP"
