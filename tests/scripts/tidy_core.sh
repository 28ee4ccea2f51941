#!/usr/bin/env bash
# clang-tidy, in the version scripts/deps pins and with the checks of the top .clang-tidy, over the
# core's sources as the build compiles them (its compile_commands.json). Any warning fails the run,
# and every warning is shown in full. A finding that is right for its line says so there, with
# "// NOLINT(check): why".
# Usage: tidy_core.sh [--jobs N] [--overlay VFS.yaml] BUILD_DIR [FILE...]
#   --jobs N     files analysed at once (default 2)
#   --overlay    a clang virtual file system over the sources (scripts/pre-commit passes the
#                staged contents of files that differ from the working tree this way)
#   FILE         the sources to analyse (default: every src/ondotreeview/*.cpp)
set -euo pipefail
clang_tidy=clang-tidy-14
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs=2
overlay=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --jobs) jobs="$2" && shift 2 ;;
    --overlay) overlay=("--vfsoverlay=$2") && shift 2 ;;
    *) break ;;
    esac
done
build="${1:?usage: tidy_core.sh [--jobs N] [--overlay VFS.yaml] BUILD_DIR [FILE...]}"
shift

if ! command -v "$clang_tidy" >/dev/null; then
    echo "FAIL: $clang_tidy is not installed; it is listed in scripts/deps (scripts/test installs it)." >&2
    exit 1
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "FAIL: no $build/compile_commands.json; configure the tree first:" \
        "cmake -S $root -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
    exit 1
fi
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
    files=("$root"/src/ondotreeview/*.cpp)
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
started=$SECONDS
# One clang-tidy per file, each writing its own log, so that parallel reports never interleave.
# --quiet drops the count of diagnostics from system headers, which tells nothing.
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -I{} bash -c '
    log="$1/$(echo "$2" | tr / _).log"
    shift 2
    "$@" >"$log" 2>&1 || echo "$?" >"$log.rc"
' _ "$logs" {} "$clang_tidy" -p "$build" --quiet --warnings-as-errors='*' "${overlay[@]}" {}
elapsed=$((SECONDS - started))

failed=0
for log in "$logs"/*.log; do
    if [[ -e "$log.rc" ]] || grep -qE ': (warning|error): ' "$log"; then
        failed=$((failed + 1))
        # Clang's count of the diagnostics it held back tells nothing.
        grep -vE '^[0-9]+ (warnings?|errors?)( and [0-9]+ (warnings?|errors?))? generated\.$' "$log" >&2 || true
    fi
done
if [[ $failed -gt 0 ]]; then
    echo "FAIL: $clang_tidy found something in $failed of ${#files[@]} files (${elapsed} s with $jobs jobs)." >&2
    echo "Fix each finding, or keep the line and say why on it: // NOLINT(check-name): reason" >&2
    exit 1
fi
count="${#files[@]} files" && [[ ${#files[@]} -eq 1 ]] && count="1 file"
echo "PASS: $clang_tidy found nothing in $count (${elapsed} s with $jobs jobs)"
