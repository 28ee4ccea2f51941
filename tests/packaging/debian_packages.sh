#!/usr/bin/env bash
# Builds the Debian packages from a copy of the source tree as a Debian builder would
# (dpkg-buildpackage -us -uc -b, the tests left out with nocheck), checks them with lintian at its
# default level, unpacks them into an empty root with dpkg-deb -x and builds the minimal example
# from the development package's copy of it against that root alone. It also checks what each
# package holds and that the library's shlibs entry is what the other packages depend on.
# Usage: debian_packages.sh SOURCE_DIR SCRATCH_DIR
# TVD_PACKAGE_JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
source_dir="$1" scratch="$2"
jobs="${TVD_PACKAGE_JOBS:-$(nproc)}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# step NAME: says what runs next and how long the run has taken so far.
start=$SECONDS
step() { echo "[$((SECONDS - start)) s] $*"; }

rm -rf "$scratch"
mkdir -p "$scratch/src" "$scratch/root"

# The sources as they are now, tracked and new files alike, without any build tree.
step "copying the sources"
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || fail "$source_dir is not a git checkout (git lists the files to copy)"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$scratch/src"

step "dpkg-buildpackage with $jobs jobs"
(cd "$scratch/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$scratch/build.log" 2>&1 || { tail -n 60 "$scratch/build.log"; fail "dpkg-buildpackage failed ($scratch/build.log)"; }

version=$(dpkg-parsechangelog -l "$scratch/src/debian/changelog" -S Version)
upstream="${version%-*}"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
changes="$scratch/ondotreeview_${version}_${arch}.changes"
[[ -f "$changes" ]] || fail "no $changes"

# Lintian at its default level: any warning or error fails. Its overrides in debian/ are applied.
step "lintian"
lintian --fail-on error,warning "$changes" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log"; fail "lintian finds fault with the packages"; }

# Each package and some of the files it must hold (paths below the root, * for the multiarch folder).
declare -A holds=(
    [libondotreeview2]="usr/lib/*/libOndoTreeView.so.2 usr/share/doc/libondotreeview2/copyright
        usr/share/doc/libondotreeview2/changelog.gz usr/share/doc/libondotreeview2/changelog.Debian.gz"
    [libondotreeview-dev]="usr/lib/*/libOndoTreeView.so usr/include/OndoTreeView/treeview.h
        usr/include/OndoTreeView/TreeView usr/include/OndoTreeView/version.h
        usr/lib/*/cmake/OndoTreeView/OndoTreeViewConfig.cmake usr/lib/*/pkgconfig/ondotreeview.pc
        usr/share/qt6/doc/OndoTreeView.qch usr/share/doc/libondotreeview-dev/examples/minimal/CMakeLists.txt"
    [treeview-demo]="usr/bin/treeview-demo usr/share/applications/org.ondoware.TreeViewDemo.desktop
        usr/share/metainfo/org.ondoware.TreeViewDemo.metainfo.xml
        usr/share/icons/hicolor/scalable/apps/org.ondoware.TreeViewDemo.svg usr/share/man/man1/treeview-demo.1.gz"
    [ondotreeview-designer-plugin]="usr/lib/*/qt6/plugins/designer/libondotreeview_designer.so"
)
step "unpacking into $scratch/root"
for pkg in "${!holds[@]}"; do
    deb="$scratch/${pkg}_${version}_${arch}.deb"
    [[ -f "$deb" ]] || fail "no package $deb"
    mkdir -p "$scratch/unpacked/$pkg"
    dpkg-deb -x "$deb" "$scratch/unpacked/$pkg"
    dpkg-deb -x "$deb" "$scratch/root"
    for path in ${holds[$pkg]}; do
        path="${path//\*/$multiarch}"
        # A link (the -dev package's libOndoTreeView.so) counts, even though its target is in another package.
        [[ -e "$scratch/unpacked/$pkg/$path" || -L "$scratch/unpacked/$pkg/$path" ]] || fail "$pkg does not hold /$path"
    done
done

# The library's shlibs entry names its SONAME's version, and what links the library depends on it.
dpkg-deb -e "$scratch/libondotreeview2_${version}_${arch}.deb" "$scratch/control-lib"
want="libOndoTreeView 2 libondotreeview2 (>= $upstream)"
grep -qxF "$want" "$scratch/control-lib/shlibs" || fail "the shlibs file is not '$want': $(cat "$scratch/control-lib/shlibs")"
for pkg in treeview-demo ondotreeview-designer-plugin; do
    depends=$(dpkg-deb -f "$scratch/${pkg}_${version}_${arch}.deb" Depends)
    [[ "$depends" == *"libondotreeview2 (>= $upstream)"* ]] || fail "$pkg does not depend on the library: $depends"
done

# The packaged program runs on the packaged library (--version needs no display): it has no RUNPATH,
# so the library's folder is given as the system's linker would find it.
out=$(LD_LIBRARY_PATH="$scratch/root/usr/lib/$multiarch" "$scratch/root/usr/bin/treeview-demo" --version) ||
    fail "the packaged treeview-demo does not run: $out"
[[ "$out" == "treeview-demo "* ]] || fail "treeview-demo --version printed '$out'"

# The minimal example, copied from the development package, against the unpacked root alone.
step "building the minimal example against $scratch/root"
usr="$scratch/root/usr"
cp -r "$usr/share/doc/libondotreeview-dev/examples/minimal" "$scratch/minimal"
cmake -S "$scratch/minimal" -B "$scratch/minimal-build" -G Ninja -DCMAKE_PREFIX_PATH="$usr" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$scratch/minimal.log" 2>&1 ||
    { cat "$scratch/minimal.log"; fail "the example does not configure against the unpacked packages"; }
found=$(sed -n 's/^OndoTreeView_DIR:PATH=//p' "$scratch/minimal-build/CMakeCache.txt")
[[ "$found" == "$usr/lib/$multiarch/cmake/OndoTreeView" ]] || fail "find_package found '$found', not the unpacked package"
cmake --build "$scratch/minimal-build" >>"$scratch/minimal.log" 2>&1 ||
    { cat "$scratch/minimal.log"; fail "the example does not build against the unpacked packages"; }
lib=$(ldd "$scratch/minimal-build/minimal-example" | awk '/libOndoTreeView\.so/ {print $3}')
[[ "$lib" == "$usr/lib/$multiarch/"* ]] || fail "the example loads libOndoTreeView from '${lib:-nowhere}', not from $usr"
step "PASS: four packages built, lintian clean, the example built against them alone"
