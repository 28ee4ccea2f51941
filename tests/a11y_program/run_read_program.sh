#!/usr/bin/env bash
# Runs the screen-reader client (read_program.py) against the real program, in a virtual X server
# and a private D-Bus session whose accessibility bus starts on demand.
# Exits 77 (skipped) when the machine lacks the tools.
# Usage: run_read_program.sh BINARY
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_read_program.sh BINARY}"
for tool in xvfb-run dbus-run-session xdotool /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is not installed"
    exit 77
fi
# The program picks the X11 platform itself; a test setting of the platform must not reach it.
unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- /usr/bin/python3 "$here/read_program.py" "$binary"
