#!/usr/bin/env bash
# Compiles and links every ```cpp example of docs/using-the-control.md against the control staged
# in PREFIX, as a program outside this repository would: the examples are extracted into one file,
# each in a function of its own, and built by the project here through find_package. Any compile or
# link error fails the check; the program is run once to prove it loads the staged library.
# Usage: run_guide_examples.sh SOURCE_DIR BUILD_DIR PREFIX SCRATCH_DIR CXX_COMPILER [EXTRA_CXX_FLAGS]
set -euo pipefail
source_dir="$1" build_dir="$2" prefix="$3" scratch="$4" cxx="$5" flags="${6:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../consumer/staged.sh"
rm -rf "$scratch"
mkdir -p "$scratch/src"
cp "$here/project/CMakeLists.txt" "$source_dir/examples/minimal/minimalwindow.ui" "$scratch/src/"
python3 "$here/extract_examples.py" "$source_dir/docs/using-the-control.md" "$scratch/src/guide_examples.cpp" ||
    fail "the guide's examples could not be extracted"
build_against_prefix "$scratch/src" "$scratch/build" "$cxx" "$flags"
loads_staged "$scratch/build/guide_examples"
QT_QPA_PLATFORM=offscreen "$scratch/build/guide_examples" || fail "the examples' program does not start"
echo "PASS: every example of the guide compiles and links against $prefix"
