#!/usr/bin/env bash
# Builds the examples as a developer does, from the sources installed with the package, against the
# staged prefix alone, and runs them on a virtual X server with the window manager: the minimal
# example, where a real click on the row that AT-SPI reports for a node changes the label that
# AT-SPI reads (click_minimal.py); the live log, which must end with exit code 0 and its last
# entry selected, its longest tick within TICK_LIMIT_MS; the seconds of three years, opened down to
# an hour, which must show that hour's first second selected; and the package selection, which
# must count a checked group, filter and find as its command line asks.
# Usage: run_examples.sh SOURCE_DIR BUILD_DIR PREFIX SCRATCH_DIR CXX_COMPILER EXTRA_CXX_FLAGS TICK_LIMIT_MS
set -euo pipefail
source_dir="$1" build_dir="$2" prefix="$3" scratch="$4" cxx="$5" flags="$6" tick_limit="$7"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../consumer/staged.sh"
examples="$prefix/share/doc/ondotreeview/examples"
[[ -f "$examples/minimal/CMakeLists.txt" && -f "$examples/eventlog/CMakeLists.txt" &&
    -f "$examples/virtual/CMakeLists.txt" && -f "$examples/packages/CMakeLists.txt" ]] ||
    fail "no example sources installed under $examples"
[[ -z "$(find "$prefix" -name '*-example' -type f)" ]] || fail "an example binary is installed under $prefix"
rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$examples/minimal" "$examples/eventlog" "$examples/virtual" "$examples/packages" "$scratch/"
for example in minimal eventlog virtual packages; do
    build_against_prefix "$scratch/$example" "$scratch/$example-build" "$cxx" "$flags"
    loads_staged "$scratch/$example-build/$example-example"
done

# The live log: its own output says how long it took, its longest tick and what it selected last.
unset QT_QPA_PLATFORM
"$here/../../scripts/xsession" -- env QT_QPA_PLATFORM=xcb "$scratch/eventlog-build/eventlog-example" \
    >"$scratch/eventlog.out" 2>&1 || { cat "$scratch/eventlog.out"; fail "the live log example failed"; }
cat "$scratch/eventlog.out"
grep -q '^eventlog: selected "Entry 1000000: .*", the last entry, shown$' "$scratch/eventlog.out" ||
    fail "the live log did not end with its last entry selected and shown"
longest=$(sed -n 's/^eventlog: 1000000 entries in [0-9]* ticks: [0-9]* ms, longest tick \([0-9]*\) ms$/\1/p' \
    "$scratch/eventlog.out")
[[ -n "$longest" ]] || fail "the live log printed no longest tick"
((longest <= tick_limit)) || fail "the live log's longest tick took $longest ms, over $tick_limit ms"

# The computed rows, opened down to an hour on the window system.
"$here/../../scripts/xsession" -- env QT_QPA_PLATFORM=xcb "$scratch/virtual-build/virtual-example" \
    --open 2025-06-15T13 --quit >"$scratch/virtual.out" 2>&1 || { cat "$scratch/virtual.out"; fail "the example of computed rows failed"; }
grep -q '^virtual-example: 3669 rows open, selected "2025-06-15 13:00:00"$' "$scratch/virtual.out" ||
    { cat "$scratch/virtual.out"; fail "the example of computed rows did not show the hour it opened"; }

# The package selection: a group checked, the tree filtered, two matches found on the window system.
"$here/../../scripts/xsession" -- env QT_QPA_PLATFORM=xcb "$scratch/packages-build/packages-example" \
    --check Games --filter zephyrarc --find zephyrarc --find zephyrarc --quit >"$scratch/packages.out" 2>&1 ||
    { cat "$scratch/packages.out"; fail "the package selection example failed"; }
grep -q '^packages-example: 23 rows shown, 281 of 2979 packages checked (5333284 KiB), current "zephyrarc-tools22"$' \
    "$scratch/packages.out" || { cat "$scratch/packages.out"; fail "the package selection did not filter, check and find"; }

# The minimal example, clicked where the screen reader places the node.
"$here/../a11y/with_a11y_bus.sh" --wm /usr/bin/python3 "$here/click_minimal.py" \
    "$scratch/minimal-build/minimal-example" || fail "the click on the minimal example's node"
echo "PASS: the four examples built from $examples against $prefix alone and ran; longest tick $longest ms"
