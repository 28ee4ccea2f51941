# Shared steps of the tests on the staged install: failing with a message, checking that a binary
# loads the staged library, and building a CMake project against the staged prefix alone.
# Sourced, not run; the sourcing script sets prefix, source_dir and build_dir first.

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

# build_against_prefix SOURCE BUILD CXX FLAGS: configures the project with CMAKE_PREFIX_PATH at the
# staged prefix alone and builds it; find_package must find the staged package, and no build
# command may name this repository's source or build tree.
build_against_prefix() {
    local src="$1" bld="$2" cxx="$3" flags="$4"
    cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        >"$bld.configure.log" 2>&1 || { cat "$bld.configure.log"; fail "$src does not configure"; }
    grep -qx "OndoTreeView_DIR:PATH=$prefix/lib/cmake/OndoTreeView" "$bld/CMakeCache.txt" ||
        fail "find_package found $(grep '^OndoTreeView_DIR' "$bld/CMakeCache.txt"), not the staged package"
    cmake --build "$bld" >"$bld.build.log" 2>&1 || { cat "$bld.build.log"; fail "$src does not build"; }
    local tree
    for tree in "$source_dir/src" "$source_dir/include" "$build_dir/src" "$build_dir/include"; do
        ! grep -q "$tree" "$bld/build.ninja" || fail "the build of $src reaches into $tree"
    done
}
