#!/usr/bin/env bash
# Installs the build tree into a staging prefix and uses the control from there as another program
# would: the consumer project here, copied out and configured with CMAKE_PREFIX_PATH at the prefix
# alone, builds (every public header alone in C++17 too) and runs; and a one-file program builds
# with `pkg-config --cflags --libs ondotreeview` and runs. Nothing may reach into the source or
# build tree: the consumer's build commands name neither, and both programs load the staged library.
# Usage: run_consumer.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR CXX_COMPILER [EXTRA_CXX_FLAGS]
set -euo pipefail
source_dir="$1" build_dir="$2" scratch="$3" cxx="$4" flags="${5:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="$scratch/prefix"
rm -rf "$scratch"
mkdir -p "$scratch/src"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
cp "$here/CMakeLists.txt" "$here/consumer.cpp" "$here/pkgconfig_consumer.cpp" "$scratch/src/"
export QT_QPA_PLATFORM=offscreen

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# loads_staged BINARY: the binary resolves the control's library to the staged copy.
loads_staged() {
    local lib
    lib=$(ldd "$1" | awk '/libOndoTreeView\.so/ {print $3}')
    [[ "$lib" == "$prefix/lib/"* ]] || fail "$1 loads libOndoTreeView from '${lib:-nowhere}', not from $prefix"
}

cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    >"$scratch/configure.log" || { cat "$scratch/configure.log"; fail "the consumer does not configure"; }
grep -qx "OndoTreeView_DIR:PATH=$prefix/lib/cmake/OndoTreeView" "$scratch/build/CMakeCache.txt" ||
    fail "find_package found $(grep '^OndoTreeView_DIR' "$scratch/build/CMakeCache.txt"), not the staged package"
cmake --build "$scratch/build" >"$scratch/build.log" || { cat "$scratch/build.log"; fail "the consumer does not build"; }
for tree in "$source_dir/src" "$source_dir/include" "$build_dir/src" "$build_dir/include"; do
    ! grep -q "$tree" "$scratch/build/build.ninja" || fail "the consumer's build reaches into $tree"
done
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
