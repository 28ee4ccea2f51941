# Shared steps of the end-to-end scripts. A script that sources this runs itself again inside an X
# session of its own (scripts/xsession: a virtual X server, a window manager and the program, up to
# both of its windows), then acts on the windows as a person would, with xdotool and wmctrl. Every
# wait polls against a deadline; nothing sleeps a fixed time beyond a polling interval.
# Usage of a script: script.sh BINARY OUTPUT_DIR   (screenshots and the program's output go there)
set -euo pipefail

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="${1:?usage: script BINARY OUTPUT_DIR}"
OUT="${2:?usage: script BINARY OUTPUT_DIR}"
if [[ -z "${XSESSION_MAIN:-}" ]]; then
    mkdir -p "$OUT"
    export XSESSION_DEADLINE_S="${E2E_DEADLINE_S:-60}"
    exec "$E2E_ROOT/scripts/xsession" --program "$BIN" --log "$OUT/program.log" --shots "$OUT" \
        -- bash "$0" "$@"
fi
source "$E2E_ROOT/scripts/xsession"

TITLE="$XSESSION_TITLE"
log() { xs_log "$@"; }
fail() { xs_fail "$@"; }
now_ms() { xs_now_ms; }
wait_until() { xs_wait_until "$@"; }
shot() { xs_shot "$1"; }

# start_program: the program the session started, with both of its windows up: their ids in EVENTS
# and MAIN, its start time in START_MS.
start_program() {
    EVENTS="$XSESSION_EVENTS"
    MAIN="$XSESSION_MAIN"
    START_MS="$XSESSION_START_MS"
}

app_running() { xs_app_running; }
app_ended() { xs_app_ended; }

# The program's visible top-level windows with this exact title, one id a line.
windows_named() { xs_windows_named "$1"; }
count_named() { windows_named "$1" | grep -c . || true; }
has_count() { [[ "$(count_named "$1")" == "$2" ]]; }

# geometry ID: sets X, Y, WIDTH, HEIGHT of the window (its client area on the screen).
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

# click_in ID X Y [BUTTON]: moves the pointer to a point of a window's client area and clicks.
click_in() {
    xdotool mousemove --window "$1" "$2" "$3"
    xdotool click "${4:-1}"
}

# close_by_wm ID: asks the window manager to close the window, as its title bar's button does.
close_by_wm() { wmctrl -i -c "$1"; }

# wait_exit: waits for the program to end and checks its exit code.
wait_exit() {
    wait_until "the program to end" app_ended
    local rc
    rc=$(xs_app_exit_code)
    [[ "$rc" == 0 ]] || fail "the program ended with exit code $rc"
    log "the program ended with exit code 0"
}

# painted ID: the window shows at least three colours (a window not yet drawn is one flat
# colour), so its controls have been drawn on it.
painted() {
    local colours
    colours=$(import -window "$1" -format '%k' info: 2>/dev/null) || return 1
    [[ "${colours:-0}" -ge 3 ]]
}
