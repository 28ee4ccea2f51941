# Shared steps of scripts/run, scripts/test and scripts/bench: install what is missing, configure, build.
# Sourced, not run. Sets ROOT to the project's top folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_deps() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done <"$ROOT/scripts/deps"
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=()
    [[ "$(id -u)" -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_tree DIR [extra cmake args...]: configures DIR once; later calls leave it as it is.
configure_tree() {
    local dir="$1"
    shift
    if [[ ! -f "$dir/CMakeCache.txt" ]]; then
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
