#!/usr/bin/env bash
# Runs the end-to-end session (session.py) in an X session of its own: a virtual X server, a window
# manager and the program, up to both of its windows (scripts/xsession).
# Usage: run_session.sh BINARY OUTPUT_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_session.sh BINARY OUTPUT_DIR}"
out="${2:?usage: run_session.sh BINARY OUTPUT_DIR}"
rm -rf "$out"
mkdir -p "$out"
export XSESSION_DEADLINE_S="${SESSION_DEADLINE_S:-60}"
exec "$here/../../scripts/xsession" --program "$binary" --log "$out/program.log" --shots "$out" \
    -- /usr/bin/python3 "$here/session.py" "$out"
