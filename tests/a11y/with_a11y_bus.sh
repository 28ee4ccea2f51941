#!/usr/bin/env bash
# Runs a command where Qt's accessibility is live, as on a desktop with a screen reader: a virtual X
# server, a private D-Bus session, and the session's accessibility bus started before the command,
# so the program's bridge finds it at once. The tools come from scripts/deps; a missing one fails.
# --wm adds the window manager, for a command that clicks on windows as a person would.
# Usage: with_a11y_bus.sh [--wm] COMMAND [ARGS...]
set -euo pipefail
session_args=(--no-wm --screen 1280x1024x24)
if [[ "${1:-}" == --wm ]]; then
    session_args=(--screen 1280x1024x24)
    shift
fi
if [[ $# -eq 0 ]]; then
    echo "usage: with_a11y_bus.sh [--wm] COMMAND [ARGS...]" >&2
    exit 2
fi
# The program talks to the real window system: its accessibility bridge is the platform's.
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Inside the session: ask for the accessibility bus's address, which starts it, then run.
inner='dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null &&
exec "$@"'
exec "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession" "${session_args[@]}" -- \
    dbus-run-session -- bash -c "$inner" with_a11y_bus "$@"
