# Shared steps of the end-to-end scripts. Sourced inside a virtual X server (xvfb-run): starts a
# window manager, starts the program, finds its windows and acts on them as a person would, with
# xdotool and wmctrl. Every wait polls against a deadline; nothing sleeps a fixed time beyond a
# polling interval.
set -euo pipefail

TITLE="Ondoware TreeView Control Demonstration"
BIN="${1:?usage: script BINARY OUTPUT_DIR}"
OUT="${2:?usage: script BINARY OUTPUT_DIR}"
DEADLINE_S="${E2E_DEADLINE_S:-60}"
mkdir -p "$OUT"
APP_PID=""
WM_PID=""

log() { printf '[%s] %s\n' "$(date +%H:%M:%S.%N | cut -c1-12)" "$*"; }
fail() {
    log "FAIL: $*"
    shot "failure" || true
    exit 1
}

# now_ms: milliseconds since the epoch.
now_ms() { date +%s%3N; }

# wait_until DESCRIPTION COMMAND...: polls COMMAND until it succeeds or the deadline passes. While
# the program should be running, its early end fails at once, with the end of its output.
wait_until() {
    local what="$1"
    shift
    local end=$(($(now_ms) + DEADLINE_S * 1000))
    until "$@" >/dev/null 2>&1; do
        if [[ -n "$APP_PID" && "$1" != app_ended ]] && ! kill -0 "$APP_PID" 2>/dev/null; then
            tail -20 "$OUT/program.log" >&2 || true
            fail "the program ended while waiting for: $what"
        fi
        if (($(now_ms) > end)); then fail "timed out waiting for: $what"; fi
        sleep 0.05 # the polling interval of this deadline-bounded wait; unavoidable in a shell poll
    done
}

shot() {
    import -window root "$OUT/$1.png" 2>/dev/null && log "screenshot $OUT/$1.png"
}

cleanup() {
    if [[ -n "$APP_PID" ]] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null || true; fi
    if [[ -n "$WM_PID" ]] && kill -0 "$WM_PID" 2>/dev/null; then kill "$WM_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

start_wm() {
    openbox --sm-disable >"$OUT/openbox.log" 2>&1 &
    WM_PID=$!
    # The window manager is up once it has claimed the root window's supporting-check property.
    wait_until "the window manager" wm_running
}
wm_running() { wmctrl -m 2>/dev/null | grep -i openbox >/dev/null; }

# start_app: starts the program and records its start time in START_MS.
start_app() {
    START_MS=$(now_ms)
    "$BIN" >"$OUT/program.log" 2>&1 &
    APP_PID=$!
}

# start_program: the window manager, then the program, until both of its windows are up; their
# ids in EVENTS and MAIN.
start_program() {
    start_wm
    start_app
    wait_until "the events window" has_count "Events" 1
    wait_until "the main window" has_count "$TITLE" 1
    EVENTS=$(windows_named "Events")
    MAIN=$(windows_named "$TITLE")
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }
app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# The program's visible top-level windows with this exact title, one id a line.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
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
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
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
