#!/usr/bin/env bash
# A tree configured with -DBUILD_TESTING=OFF, as a packager configures it, builds the control's
# library, the program, the examples and the Designer plugin, and has no test or benchmark target.
# Usage: testing_off_targets.sh SCRATCH_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
scratch="${1:?usage: testing_off_targets.sh SCRATCH_DIR}"
rm -rf "$scratch"
configure_tree "$scratch" -DBUILD_TESTING=OFF >/dev/null
outputs=$(ninja -C "$scratch" -t targets all | cut -d: -f1)
rm -rf "$scratch"
status=0
for want in bin/treeview-demo src/ondotreeview/libOndoTreeView.so bin/minimal-example bin/eventlog-example \
    designer/libondotreeview_designer.so; do
    grep -qx "$want" <<<"$outputs" || {
        echo "FAIL: no $want among the build's outputs" >&2
        status=1
    }
done
if extra=$(grep -E '^(tests|bench)/|tst_|_bench|startup_' <<<"$outputs"); then
    echo "FAIL: a BUILD_TESTING=OFF tree still builds tests or benchmarks:" >&2
    echo "$extra" >&2
    status=1
fi
[[ $status -eq 0 ]] && echo "PASS: $(wc -l <<<"$outputs") outputs: the library, the program, the examples and the plugin; no test or benchmark"
exit $status
