#!/usr/bin/env bash
# Runs the program natively on Wayland: a headless Weston compositor, no X display, and a private
# D-Bus session in which the screen-reader client (wayland_program.py) finds the program's windows.
# Usage: run_wayland.sh BINARY OUTPUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_wayland.sh BINARY OUTPUT_DIR}"
out="${2:?usage: run_wayland.sh BINARY OUTPUT_DIR}"
mkdir -p "$out"

XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
socket="treeview-test-$$"
weston --backend=headless-backend.so --socket="$socket" --width=1600 --height=1000 --idle-time=0 \
    >"$out/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
# The compositor is up once its socket exists; polled against a deadline.
for ((i = 0; i < 600; i++)); do
    [[ -S "$XDG_RUNTIME_DIR/$socket" ]] && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$out/weston.log" >&2; echo "FAIL: weston did not start" >&2; exit 1; }
    sleep 0.05 # unavoidable: the polling interval of a deadline-bounded wait
done
[[ -S "$XDG_RUNTIME_DIR/$socket" ]] || { echo "FAIL: weston's socket did not appear" >&2; exit 1; }

# No X display at all: the program must find the compositor by itself.
unset DISPLAY QT_QPA_PLATFORM
export WAYLAND_DISPLAY="$socket"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Not exec: the compositor is ended on the way out.
dbus-run-session -- /usr/bin/python3 "$here/wayland_program.py" "$binary" "$out/program.err"
