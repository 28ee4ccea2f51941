#!/usr/bin/env bash
# Uses the control from the staging prefix the build tree was installed into, as another program
# would: the consumer project here, copied out and configured with CMAKE_PREFIX_PATH at the prefix
# alone, builds (every public header alone in C++17 too) and runs; and a one-file program builds
# with `pkg-config --cflags --libs ondotreeview` and runs. Nothing may reach into the source or
# build tree: the consumer's build commands name neither, and both programs load the staged library.
# Usage: run_consumer.sh SOURCE_DIR BUILD_DIR PREFIX SCRATCH_DIR CXX_COMPILER [EXTRA_CXX_FLAGS]
# (PREFIX: where the build tree was installed)
set -euo pipefail
source_dir="$1" build_dir="$2" prefix="$3" scratch="$4" cxx="$5" flags="${6:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/staged.sh"
rm -rf "$scratch"
mkdir -p "$scratch/src"
cp "$here/CMakeLists.txt" "$here/consumer.cpp" "$here/pkgconfig_consumer.cpp" "$scratch/src/"
export QT_QPA_PLATFORM=offscreen

build_against_prefix "$scratch/src" "$scratch/build" "$cxx" "$flags"
loads_staged "$scratch/build/consumer"
"$scratch/build/consumer" || fail "the consumer's checks failed"

pc_flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs ondotreeview) ||
    fail "pkg-config does not know ondotreeview"
# shellcheck disable=SC2086 # the flags are words to split
"$cxx" -std=c++17 $flags "$scratch/src/pkgconfig_consumer.cpp" $pc_flags -o "$scratch/pkgconfig_consumer" ||
    fail "the one-file program does not build with pkg-config's flags: $pc_flags"
export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
loads_staged "$scratch/pkgconfig_consumer"
"$scratch/pkgconfig_consumer" || fail "the one-file program's checks failed"
echo "PASS: the CMake consumer and the pkg-config program built against $prefix alone and ran"
