#!/usr/bin/env bash
# Runs the screen-reader client (read_program.py) against the real program, in a virtual X server
# of its own (scripts/xsession, without a window manager) and a private D-Bus session whose
# accessibility bus starts on demand.
# Usage: run_read_program.sh BINARY
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_read_program.sh BINARY}"
# The program picks the X11 platform itself; a test setting of the platform must not reach it.
unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$here/../../scripts/xsession" --no-wm -- dbus-run-session -- /usr/bin/python3 "$here/read_program.py" "$binary"
