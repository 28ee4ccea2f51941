#!/usr/bin/env bash
# lib.sh's install_deps on a machine whose package manager is busy. While another process holds a
# package-manager lock, by flock or by fcntl as apt and dpkg take it, install_deps says so, naming
# the process, and installs once the lock is free; a lock held past the wait's bound fails it with
# the holder named, and nothing installed. Needs no root and no network: the locks are files of its
# own (TVD_PACKAGE_LOCKS), the package list names a package that does not exist (TVD_DEPS_FILE),
# and apt-get and sudo are stand-ins first on the PATH that only note their calls.
# Usage: install_deps_waits.sh SCRATCH_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
scratch="${1:?usage: install_deps_waits.sh SCRATCH_DIR}"
rm -rf "$scratch"
mkdir -p "$scratch/bin"
failures=0
bad() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The stand-ins. apt-get notes its arguments and whether the lock's holder still ran at the call.
cat >"$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
state=gone
kill -0 "$HOLDER" 2>/dev/null && state=running
echo "apt-get $* (holder $state)" >>"$APT_LOG"
EOF
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$scratch/bin/sudo"
chmod +x "$scratch/bin/apt-get" "$scratch/bin/sudo"
export PATH="$scratch/bin:$PATH" APT_LOG="$scratch/apt.log"
export TVD_DEPS_FILE="$scratch/deps" TVD_PACKAGE_LOCKS="$scratch/lock-frontend $scratch/lists-lock"
echo "tvd-no-such-package" >"$TVD_DEPS_FILE"
: >"$scratch/lock-frontend"
: >"$scratch/lists-lock"

# hold KIND LOCK SECONDS: a process that holds LOCK for SECONDS, its id in HOLDER once it holds it.
hold() {
    case "$1" in
    flock) flock "$2" sleep "$3" & ;;
    fcntl) python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "r+"); fcntl.lockf(f, fcntl.LOCK_EX); time.sleep(float(sys.argv[2]))' "$2" "$3" & ;;
    esac
    export HOLDER=$!
    local end=$(($(now_ms) + 10000))
    until lock_holders | grep -q "process $HOLDER "; do
        (($(now_ms) < end)) || {
            bad "$1: the holder never showed in /proc/locks"
            return 1
        }
        sleep 0.1 # the poll's interval: the loop waits for the condition, against the deadline above
    done
}

# A lock held for 3 s, by each kind of lock: install_deps waits, names the holder, then installs.
for kind in flock fcntl; do
    : >"$APT_LOG"
    lock="$scratch/lock-frontend"
    [[ "$kind" == fcntl ]] && lock="$scratch/lists-lock"
    hold "$kind" "$lock" 3 || continue
    rc=0
    TVD_LOCK_WAIT_S=60 install_deps >"$scratch/out" 2>&1 || rc=$?
    wait "$HOLDER" || true
    [[ "$rc" == 0 ]] || bad "$kind: install_deps failed (exit code $rc) although the lock was freed in time"
    grep -q "Waiting for the package manager" "$scratch/out" || bad "$kind: no line says that it waits"
    grep -qF "$lock is held by process $HOLDER (" "$scratch/out" || bad "$kind: the holder is not named"
    grep -q "update -q (holder gone)" "$APT_LOG" || bad "$kind: no update after the holder ended"
    grep -q "DPkg::Lock::Timeout=.*install .*tvd-no-such-package (holder gone)" "$APT_LOG" ||
        bad "$kind: no install after the holder ended, with apt's own wait: $(cat "$APT_LOG")"
done

# A lock held past the bound of 2 s: install_deps fails within it, names the holder, installs
# nothing.
: >"$APT_LOG"
if hold flock "$scratch/lock-frontend" 6; then
    rc=0
    started=$(now_ms)
    TVD_LOCK_WAIT_S=2 install_deps >"$scratch/out" 2>&1 || rc=$?
    took=$(($(now_ms) - started))
    wait "$HOLDER" || true
    [[ "$rc" != 0 ]] || bad "past the bound: install_deps succeeded"
    ((took < 5000)) || bad "past the bound: install_deps took $took ms, not about 2 s"
    grep -q "FAIL: the package manager is still busy after 2 s" "$scratch/out" || bad "past the bound: no failure line"
    grep -qF "lock-frontend is held by process $HOLDER (flock" "$scratch/out" ||
        bad "past the bound: the holder is not named: $(cat "$scratch/out")"
    [[ ! -s "$APT_LOG" ]] || bad "past the bound: apt-get ran: $(cat "$APT_LOG")"
fi

rm -rf "$scratch"
if ((failures > 0)); then
    exit 1
fi
echo "PASS: install_deps waited for a lock held by flock and by fcntl, and failed past its bound naming the holder"
