#!/usr/bin/env bash
# scripts/xsession itself: sessions started at the same moment each get a display of their own; a
# program that ends before its windows appear, and one whose windows never appear, fail the session
# at once and past the deadline, with exit code 1 and a message that says which.
# Usage: xsession_checks.sh SCRATCH_DIR
set -euo pipefail
xsession="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/xsession"
scratch="${1:?usage: xsession_checks.sh SCRATCH_DIR}"
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
bad() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Four sessions at once; each writes the display it ran on, and each must have got one.
pids=()
for i in 1 2 3 4; do
    "$xsession" --no-wm -- bash -c 'xdpyinfo >/dev/null && echo "$DISPLAY"' >"$scratch/display-$i" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || bad "a session started beside three others failed"; done
displays=$(cat "$scratch"/display-* | sort)
[[ "$(echo "$displays" | sort -u | grep -c '^:')" == 4 ]] ||
    bad "four sessions at once did not get four displays: $(echo "$displays" | tr '\n' ' ')"

# expect_failure WHAT MESSAGE XSESSION_ARGS...: the session exits 1 and says MESSAGE.
expect_failure() {
    local what="$1" message="$2"
    shift 2
    local rc=0
    XSESSION_DEADLINE_S=2 "$xsession" "$@" -- true >"$scratch/out" 2>&1 || rc=$?
    if [[ "$rc" != 1 ]]; then
        bad "$what: exit code $rc, not 1"
    elif ! grep -qF "$message" "$scratch/out"; then
        bad "$what: no message '$message' in: $(cat "$scratch/out")"
    fi
}
expect_failure "a program that ends at once" \
    "FAIL: the program ended (exit code 3) while waiting for: the events window" \
    --program bash --arg -c --arg "exit 3"
expect_failure "a program without windows" "FAIL: timed out after 2 s waiting for: the events window" \
    --program sleep --arg 30
expect_failure "an X server that cannot start" "FAIL: the X server did not start" --screen nonsense

# The command's exit code is the session's.
rc=0
"$xsession" -- bash -c 'exit 7' || rc=$?
[[ "$rc" == 7 ]] || bad "the session's exit code is $rc, not the command's 7"

rm -rf "$scratch"
((failures == 0)) || exit 1
echo "PASS: displays $(echo "$displays" | tr '\n' ' ')"
