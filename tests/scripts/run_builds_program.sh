#!/usr/bin/env bash
# scripts/run builds only what the program needs: in a freshly configured tree, the build it asks
# for (lib.sh's build_program, run dry) makes the executable and no test or benchmark.
# Usage: run_builds_program.sh SCRATCH_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
scratch="${1:?usage: run_builds_program.sh SCRATCH_DIR}"
rm -rf "$scratch"
configure_tree "$scratch" >/dev/null
steps=$(build_program "$scratch" -n)
rm -rf "$scratch"
echo "$steps" | grep -q 'Linking CXX executable bin/treeview-demo' || {
    echo "FAIL: the program's build does not link bin/treeview-demo:" >&2
    echo "$steps" >&2
    exit 1
}
if extra=$(echo "$steps" | grep -E ' (tests|bench)/|tst_|_bench'); then
    echo "FAIL: the program's build also builds tests or benchmarks:" >&2
    echo "$extra" >&2
    exit 1
fi
echo "PASS: $(echo "$steps" | grep -c '^\[') build steps, none of them a test or a benchmark"
