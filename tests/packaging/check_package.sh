#!/usr/bin/env bash
# Builds the Debian package in a Release folder of its own (kept between runs, so
# that a rerun rebuilds only what changed), unpacks it with dpkg-deb and checks
# what it holds; then runs Debian's and freedesktop's validators on it.
#
#   check_package.sh SOURCE RELEASE_FOLDER UNPACK_FOLDER VERSION APP_ID WITH_VOLUME WITH_CATALOGUE [LAUNCHER]
#
# WITH_VOLUME and WITH_CATALOGUE are 1 when the project builds ovarel-volume and
# ovarel-catalogue, which the package must then hold. Exits 77 (skipped) where
# dpkg-deb is missing.
set -uo pipefail
source="$1" release="$2" unpacked="$3" version="$4" app_id="$5"
with_volume="$6" with_catalogue="$7" launcher="${8:-}"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { # description command...
  local what="$1"; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }

# --- build the package -----------------------------------------------------------
configure=(cmake -S "$source" -B "$release" -DCMAKE_BUILD_TYPE=Release
           -DOVAREL_BUILD_TESTS=OFF -DOVAREL_BUILD_BENCH=OFF -DOVAREL_SANITIZE=OFF)
[ -n "$launcher" ] && configure+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher")
"${configure[@]}" >"$release.configure.log" 2>&1 || { cat "$release.configure.log"; exit 1; }
cmake --build "$release" -j 2 >"$release.build.log" 2>&1 || { tail -50 "$release.build.log"; exit 1; }
rm -f "$release"/ovarel_*.deb
(cd "$release" && cpack -G DEB) >"$release.cpack.log" 2>&1 || { cat "$release.cpack.log"; exit 1; }

arch="$(dpkg --print-architecture)"
deb="$release/ovarel_${version}_${arch}.deb"
[ -f "$deb" ] || { fail "package named ovarel_${version}_${arch}.deb"; ls "$release"/*.deb; exit 1; }
pass "package named $(basename "$deb")"

rm -rf "$unpacked"
mkdir -p "$unpacked"
dpkg-deb -x "$deb" "$unpacked" || { fail "dpkg-deb -x"; exit 1; }

# --- control fields ----------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is ovarel" test "$(field Package)" = ovarel
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is $arch" test "$(field Architecture)" = "$arch"
depends="$(field Depends)"
echo "Depends: $depends"
# Computed from the program's libraries, not written by hand.
check "Depends names Qt's widgets library" grep -Eq '(^|, )libqt6widgets6 ' <<<"$depends"
# The scale's serial port library.
check "Depends names Qt's serial port library" grep -Eq '(^|, )libqt6serialport6 ' <<<"$depends"
check "Depends names the C++ library" grep -Eq '(^|, )libstdc\+\+6 ' <<<"$depends"
for font in fonts-liberation fonts-urw-base35 fonts-blankenburg; do
  check "Depends names $font" grep -Eq "(^|, )$font(,|$| )" <<<"$depends"
done
# The casting journal's SQLite and PostgreSQL drivers are Qt plugins, which dpkg-shlibdeps cannot see.
check "Depends names libqt6sql6-sqlite" grep -Eq "(^|, )libqt6sql6-sqlite(,|$| )" <<<"$depends"
check "Depends names libqt6sql6-psql" grep -Eq "(^|, )libqt6sql6-psql(,|$| )" <<<"$depends"

# --- files -------------------------------------------------------------------------------
u="$unpacked/usr"
check "the program is executable" test -x "$u/bin/ovarel"
if command -v file >/dev/null; then
  check "the program is stripped" bash -c "file -L '$u/bin/ovarel' | grep -q ', stripped'"
fi
# The text of a manual page written by packaging/ManFromHelp.cmake: its
# preformatted blocks, unescaped, in order.
page_text() {
  gzip -dc "$1" | awk '/^\.nf$/ { on = 1; next } /^\.fi$/ { on = 0; next } on' |
    sed -e 's/^\\&//' -e 's/\\-/-/g' -e 's/\\e/\\/g'
}
# The --help of a command, then of each of its subcommands.
help_texts() {
  local command="$1"; shift
  "$command" --help
  for sub in "$@"; do "$command" "$sub" --help; done
}
for tool in ovarel-volume:"$with_volume" ovarel-catalogue:"$with_catalogue"; do
  name="${tool%%:*}"
  if [ "${tool##*:}" = 1 ]; then
    check "$name is installed" test -x "$u/bin/$name"
    page="$u/share/man/man1/$name.1.gz"
    check "manual page of $name" test -s "$page"
    subcommands=()
    [ "$name" = ovarel-catalogue ] && subcommands=(export import list)
    check "manual page of $name is its --help" \
      diff <(help_texts "$u/bin/$name" "${subcommands[@]}") <(page_text "$page")
    check "manual page of $name reads without warnings" bash -c \
      "[ -z \"\$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z '$page' 2>&1 >/dev/null)\" ]"
  else
    echo "skip: $name is not built by this project yet"
  fi
done
check "the starter catalogue is the repository's" cmp -s "$source/data/matiere.ref" "$u/share/ovarel/matiere.ref"
check "copyright" test -s "$u/share/doc/ovarel/copyright"
check "changelog, compressed, of this version" \
  bash -c "gzip -dc '$u/share/doc/ovarel/changelog.gz' | head -1 | grep -q '^ovarel ($version) '"
check "manual page" bash -c "gzip -dc '$u/share/man/man1/ovarel.1.gz' | grep -q -- 'atelier'"
check "ovarel-journal is installed" test -x "$u/bin/ovarel-journal"
check "manual page of ovarel-journal" \
  bash -c "gzip -dc '$u/share/man/man1/ovarel-journal.1.gz' | grep -q -- 'separateur'"
desktop="$u/share/applications/$app_id.desktop"
metainfo="$u/share/metainfo/$app_id.metainfo.xml"
check "desktop entry named by the application id" test -f "$desktop"
check "desktop entry starts the program with --atelier" grep -qx 'Exec=ovarel --atelier' "$desktop"
check "desktop entry names the icon by the id" grep -qx "Icon=$app_id" "$desktop"
check "AppStream data named by the id" test -f "$metainfo"
check "AppStream data launches the desktop entry" grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
check "AppStream release is $version" grep -q "<release version=\"$version\"" "$metainfo"

# Width and height from the PNG header: big-endian at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 16 32 48 64 128 256; do
  icon="$u/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ -f "$icon" ]; then
    check "icon $size x $size" test "$(png_size "$icon")" = "${size}x${size}"
  else
    fail "icon $size x $size missing"
  fi
done
# Drawn at each size, not scaled: no two sizes are the same picture.
check "each icon size drawn apart" test "$(md5sum "$u"/share/icons/hicolor/*/apps/"$app_id".png | cut -d' ' -f1 | sort -u | wc -l)" = 6

# Every file belongs to root, and nothing is writable by others.
check "files owned by root" bash -c "! dpkg-deb -c '$deb' | awk '\$2 != \"root/root\"' | grep -q ."
check "no file writable by group or others" bash -c "! dpkg-deb -c '$deb' | awk '{print \$1}' | grep -q '^.....w\|^........w'"

# --- validators ---------------------------------------------------------------------------
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$desktop" 2>&1)"; status=$?
  [ -n "$out" ] && echo "$out"
  check "desktop-file-validate" test $status -eq 0
else
  echo "skip: desktop-file-validate is not installed"
fi

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$metainfo"; status=$?
  check "appstreamcli validate --no-net" test $status -eq 0
else
  echo "skip: appstreamcli is not installed"
fi

if command -v lintian >/dev/null; then
  # Lintian warns when it runs as root: it runs as "nobody", on a copy it may read.
  scratch="$(mktemp -d)"
  chmod 755 "$scratch"
  cp "$deb" "$scratch/"
  chmod 644 "$scratch/$(basename "$deb")"
  as_nobody=()
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$scratch" TMPDIR="$scratch")
  fi
  chown 65534:65534 "$scratch" 2>/dev/null || true
  (cd "$scratch" && "${as_nobody[@]}" lintian --fail-on error --display-info "$scratch/$(basename "$deb")"); status=$?
  rm -rf "$scratch"
  check "lintian reports no error" test $status -eq 0
else
  echo "skip: lintian is not installed"
fi

echo "$failures failed"
[ $failures -eq 0 ]
