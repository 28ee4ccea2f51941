#!/usr/bin/env bash
# Builds the file browser as a developer does, from the sources installed with the package, against
# the staged prefix alone, and runs it with its own reader and with --qt-model: offscreen, where a
# folder is read only when it is opened (check_filebrowser.cmake); and on a virtual X server with
# the window manager and an accessibility bus, where a folder opened through its accessible
# "expand" action shows its files as accessible rows (expand_filebrowser.py).
# Usage: run_filebrowser.sh SOURCE_DIR BUILD_DIR PREFIX SCRATCH_DIR CXX_COMPILER EXTRA_CXX_FLAGS
set -euo pipefail
source_dir="$1" build_dir="$2" prefix="$3" scratch="$4" cxx="$5" flags="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../consumer/staged.sh"
sources="$prefix/share/doc/ondotreeview/examples/filebrowser"
[[ -f "$sources/CMakeLists.txt" ]] || fail "no file browser sources installed under $sources"
rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$sources" "$scratch/filebrowser"
build_against_prefix "$scratch/filebrowser" "$scratch/filebrowser-build" "$cxx" "$flags"
binary="$scratch/filebrowser-build/filebrowser"
loads_staged "$binary"

cmake -DBIN="$binary" -DWORK="$scratch" -P "$here/../check_filebrowser.cmake" ||
    fail "the file browser built from the installed sources read other folders than it opened"

unset QT_QPA_PLATFORM
for mode in "" --qt-model; do
    "$here/../a11y/with_a11y_bus.sh" --wm /usr/bin/python3 "$here/expand_filebrowser.py" "$binary" $mode ||
        fail "the screen reader's expand of a folder in the file browser ${mode:-with its own reader}"
done
echo "PASS: the file browser built from $sources against $prefix alone and ran in both modes"
