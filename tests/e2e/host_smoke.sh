#!/usr/bin/env bash
# Starts the real program on its own Xvfb display and checks that the main window appears with
# its title and that each way of ending it (close button, SIGTERM, SIGINT) exits with status 0.
set -euo pipefail
binary="$1"
here="$(cd "$(dirname "$0")" && pwd)"
if [[ -z "${ZV_INSIDE_XVFB:-}" ]]; then
  ZV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
export HOME="$(mktemp -d)"

start() {
  "$binary" >"$HOME/out.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 100); do
    window="$(xdotool search --name '^ZelvoView Pro$' 2>/dev/null | head -1 || true)"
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

start; python3 "$here/x11_close_window.py" "$window"; finish "close button"
start; kill -TERM "$pid"; finish "SIGTERM"
start; kill -INT "$pid"; finish "SIGINT"
