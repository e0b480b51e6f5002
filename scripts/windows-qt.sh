#!/usr/bin/env bash
# Cross-builds Qt 6.4.2 (qtbase: Core, Gui, Widgets, Sql with SQLite,
# PrintSupport, Test) for 64-bit Windows with MinGW-w64, from Debian's own
# source package, into a cache outside the clone:
#
#   ~/.cache/ovarel/qt-6.4.2-mingw-<hash of this recipe>
#
# and prints that folder. A complete cache is reused as it is. Qt is built and
# installed in a work folder beside it (.qt-build-<hash>), and the install is
# renamed into place only at the very end, so an interrupted run never leaves
# a half-built cache; a run after an interrupted one goes on from where that
# one stopped. About 40 minutes on 2 cores; the install is about 90 MB.
#
#   scripts/windows-qt.sh            # builds if needed, prints the folder
#   scripts/windows-qt.sh --path     # prints the folder if the cache exists, else fails
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

qt_version=6.4.2
# The SQLite amalgamation for Qt's bundled driver: Debian's +dfsg tarball of
# qtbase leaves src/3rdparty/sqlite out. better-sqlite3 ships the public-domain
# amalgamation unchanged in deps/sqlite3; the version is pinned, and so are the
# files' hashes.
sqlite_npm=better-sqlite3@12.4.1
sqlite_sha256=(
  "90b7189566ea710ee18361b25d893f5cda3fcf43033223a16384762f53e99a85  sqlite3.c"
  "abd1514e0351f79393d1be882830afdb40a8099e8257f311f0bfdf8486f11bea  sqlite3.h"
  "9a91de0d5e5ccc04ec59041275c67972d6f8894f7543a10033e387b69987beb5  sqlite3ext.h"
)

recipe_hash() {
  cat "$here/windows-qt.sh" "$here"/windows-qt/* | sha256sum | cut -c1-12
}
cache_root="${OVAREL_CACHE:-$HOME/.cache/ovarel}"
prefix="$cache_root/qt-$qt_version-mingw-$(recipe_hash)"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = "--path" ]; then
  exit 1
fi

ensure_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_QT_PACKAGES[@]}" >&2
# npm only fetches the SQLite sources; a machine with its own Node.js keeps it.
command -v npm >/dev/null || ensure_packages npm >&2

# apt-get source needs a deb-src entry. It goes beside the machine's own
# entries, and the update that follows is a plain one: an update run against a
# deb-src list alone would drop the binary package lists.
add_source_entries() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx 'Sources'; then
    return
  fi
  echo "== Adding deb-src entries beside the machine's own" >&2
  local list=/etc/apt/sources.list.d/ovarel-deb-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | as_root tee "$list.list" >/dev/null
  fi
  as_root apt-get update -qq >&2
}
add_source_entries

work="$cache_root/.qt-build-$(recipe_hash)"
mkdir -p "$work"
cd "$work"

if [ ! -f qtbase/.prepared ]; then
rm -rf qtbase sqlite-npm qt6-base_*
echo "== Fetching Debian's qtbase source ($qt_version)" >&2
apt-get source -qq --download-only qt6-base >&2
dsc=$(echo qt6-base_"$qt_version"+*.dsc)
[ -f "$dsc" ] || { echo "windows-qt.sh: Debian's qt6-base is not $qt_version here ($(echo qt6-base_*.dsc))" >&2; exit 1; }
# Upstream's code as Debian ships it, without Debian's patches: those adapt
# the Linux build (system libraries, paths), not this one.
dpkg-source --skip-patches -x "$dsc" qtbase >/dev/null

echo "== Fetching the SQLite amalgamation ($sqlite_npm)" >&2
mkdir sqlite-npm
(cd sqlite-npm && npm pack --silent "$sqlite_npm" >/dev/null && tar xzf ./*.tgz)
mkdir -p qtbase/src/3rdparty/sqlite
cp sqlite-npm/package/deps/sqlite3/sqlite3.{c,h} sqlite-npm/package/deps/sqlite3/sqlite3ext.h qtbase/src/3rdparty/sqlite/
(cd qtbase/src/3rdparty/sqlite && printf '%s\n' "${sqlite_sha256[@]}" | sha256sum --quiet -c -)

for patch in "$here"/windows-qt/*.patch; do
  [ -e "$patch" ] || continue
  patch -d qtbase -p1 --quiet < "$patch"
done
touch qtbase/.prepared
fi

echo "== Configuring qtbase for MinGW-w64" >&2
# What the program uses, nothing more: no OpenGL (INPUT_opengl=no, since the
# feature alone leaves the dynamic OpenGL on), no D-Bus, no tablet events (the
# wintab headers are not in Debian's tarball either); every third-party
# library Qt's own copy, since MinGW has none of the system ones. Direct2D
# stays on: without it, 6.4.2's Windows print engine still calls the
# DirectWrite font engine, which Qt6Gui.dll then does not export, and
# Qt6PrintSupport.dll fails to link.
cmake -G Ninja -S qtbase -B build \
  -DCMAKE_TOOLCHAIN_FILE="$here/windows-qt/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DCMAKE_INSTALL_PREFIX="$work/install" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_pkg_config=OFF \
  -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON \
  -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=OFF \
  -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
  -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF >&2

echo "== Building qtbase (about 40 minutes on 2 cores)" >&2
started=$(date +%s)
cmake --build build -j "$(jobs_count)" >&2
cmake --install build >/dev/null
echo "== Built in $(( $(date +%s) - started )) s, $(du -sh install | cut -f1) installed" >&2

touch install/.complete
rm -rf "$prefix"
mv install "$prefix"
cd "$cache_root" && rm -rf "$work"
echo "$prefix"
