# Shared steps of scripts/run, scripts/test and scripts/bench: install what is missing, configure, build.
# Sourced, not run. Sets ROOT to the project's top folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The locks apt and dpkg hold while they change the system; another apt-get waits for them.
# TVD_PACKAGE_LOCKS (paths separated by blanks) names others, for the scripts' own test.
package_locks() {
    if [[ -n "${TVD_PACKAGE_LOCKS:-}" ]]; then
        printf '%s\n' $TVD_PACKAGE_LOCKS
    else
        printf '%s\n' /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
            /var/cache/apt/archives/lock
    fi
}

# lock_holders: one line per package-manager lock that a process holds now, naming the process.
# Read from /proc/locks, which lists every lock (fcntl as apt and dpkg take them, and flock) with
# its holder's process id: fuser and lsof may not be installed yet, and need no root here.
lock_holders() {
    local lock ino dev id pid cmd
    while read -r lock; do
        [[ -e "$lock" ]] || continue
        read -r ino dev < <(stat -L -c '%i %d' "$lock") || continue
        # /proc/locks names the file by its device's major and minor number, in hex, and inode.
        id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$ino")
        while read -r pid; do
            cmd="an open file's lock"
            if [[ "$pid" -gt 0 && -r "/proc/$pid/cmdline" ]]; then
                cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline")
                cmd="${cmd% }"
            fi
            echo "$lock is held by process $pid ($cmd)"
        done < <(awk -v id="$id" '$2 != "->" && $6 == id { print $5 }' /proc/locks | sort -u)
    done < <(package_locks)
}

# Milliseconds since the epoch.
now_ms() {
    local t="$EPOCHREALTIME"
    echo $((10#${t/./} / 1000))
}

# wait_for_package_locks: waits while another process holds a package-manager lock (a fresh
# machine updates itself at boot), saying so at once and every 30 s, up to TVD_LOCK_WAIT_S seconds
# (600); past that it fails, naming the holders. Sets LOCK_WAIT_LEFT to the seconds left of the wait.
wait_for_package_locks() {
    local bound="${TVD_LOCK_WAIT_S:-600}" start said=-30000 holders waited
    start=$(now_ms)
    while holders=$(lock_holders) && [[ -n "$holders" ]]; do
        waited=$(($(now_ms) - start))
        if ((waited >= bound * 1000)); then
            echo "FAIL: the package manager is still busy after ${bound} s (TVD_LOCK_WAIT_S):" >&2
            echo "$holders" | sed 's/^/  /' >&2
            echo "Run this again once that has finished, or end that process." >&2
            return 1
        fi
        if ((waited - said >= 30000)); then
            echo "Waiting for the package manager ($((waited / 1000)) s of at most ${bound} s):"
            echo "$holders" | sed 's/^/  /'
            said=$waited
        fi
        sleep 1
    done
    LOCK_WAIT_LEFT=$((bound - ($(now_ms) - start) / 1000))
    ((LOCK_WAIT_LEFT > 0)) || LOCK_WAIT_LEFT=1
}

# apt_install PACKAGE...: updates the package lists and installs the packages, through sudo when not
# root, each step once the package manager's locks are free. apt-get itself also waits for the
# dpkg lock for what is left of the wait, in case another process takes it in between.
apt_install() {
    local sudo=()
    [[ "$(id -u)" -ne 0 ]] && sudo=(sudo)
    # Each step says how it went, also where the caller tests the result (set -e holds no sway there).
    wait_for_package_locks || return 1
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT_LEFT" update -q || return 1
    wait_for_package_locks || return 1
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT_LEFT" \
        install -y -q --no-install-recommends "$@"
}

# install_deps: installs the Debian packages of scripts/deps (TVD_DEPS_FILE: another list) that are
# missing.
install_deps() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done <"${TVD_DEPS_FILE:-$ROOT/scripts/deps}"
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    apt_install "${missing[@]}"
}

# configure_tree DIR [extra cmake args...]: configures DIR once; later calls leave it as it is,
# unless one of the -DNAME=VALUE arguments is not in its cache yet (a tree configured before the
# argument was added), which configures it again with them.
configure_tree() {
    local dir="$1"
    shift
    local arg name again=0
    [[ -f "$dir/CMakeCache.txt" ]] || again=1
    for arg in "$@"; do
        [[ "$arg" == -D*=* ]] || continue
        name="${arg#-D}"
        name="${name%%=*}"
        name="${name%%:*}"
        grep -qE "^$name:[A-Z]+=${arg#*=}\$" "$dir/CMakeCache.txt" 2>/dev/null || again=1
    done
    if ((again)); then
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
}

# build_tree DIR [extra cmake args...]: configure once, then build everything incrementally.
build_tree() {
    configure_tree "$@"
    cmake --build "$1" --parallel "$(nproc)"
}

# The targets the program needs to run: the executable and what it links, no test or benchmark.
PROGRAM_TARGETS=(treeview-demo)

# build_program DIR [extra build tool args...]: configure once, then build only PROGRAM_TARGETS.
build_program() {
    local dir="$1"
    shift
    configure_tree "$dir"
    cmake --build "$dir" --parallel "$(nproc)" --target "${PROGRAM_TARGETS[@]}" -- "$@"
}

# The sanitizer runs' options: leaks checked, the first report ends the run.
use_sanitizer_options() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
