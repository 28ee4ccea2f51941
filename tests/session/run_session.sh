#!/usr/bin/env bash
# Runs the end-to-end session (session.py) in a virtual X server of its own.
# Exits 77 (skipped) when the machine lacks the tools.
# Usage: run_session.sh BINARY OUTPUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_session.sh BINARY OUTPUT_DIR}"
out="${2:?usage: run_session.sh BINARY OUTPUT_DIR}"
for tool in xvfb-run openbox xdotool wmctrl xwininfo xprop import /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
rm -rf "$out"
mkdir -p "$out"
# The program picks the X11 platform itself; a test setting of the platform must not reach it.
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "$here/session.py" "$binary" "$out"
