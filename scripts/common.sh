# Shared by run.sh and test.sh: the one list of Debian packages the project
# needs, and the step that installs the missing ones.

PACKAGES=(
  build-essential cmake
  qt6-base-dev qt6-qpa-plugins qt6-base-private-dev libfontconfig-dev
  libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev
  libgtest-dev libbenchmark-dev
  libassimp-dev libminizip-dev libexpat1-dev zlib1g-dev
  fonts-urw-base35 fonts-liberation fonts-blankenburg
  xvfb xauth
  desktop-file-utils appstream lintian file
  poppler-utils
)

# What ./test.sh needs besides PACKAGES, never installed by ./run.sh: a
# PostgreSQL server for the shop journal's tests (tests/journal/pg_server.sh),
# and MinGW-w64 with Wine to build the Windows core and run its tests
# (cmake/MinGW-w64.cmake). zlib packs the 3MF fixtures of the mesh tests;
# Debian has no MinGW build of Assimp, minizip or expat, so the Windows core
# reads STL only. ccache keeps what the four builds of a test run compiled
# (sanitized, Release for the package, Windows, fuzz) for the next run.
TEST_PACKAGES=(
  postgresql
  g++-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64
  ccache
)

# What scripts/windows-qt.sh needs besides those, to cross-build Qt for Windows
# once: apt-get source (dpkg-dev) and Ninja, which Qt's build wants.
WINDOWS_QT_PACKAGES=(
  dpkg-dev ninja-build
)

# What tools/startup/measure_startup.sh needs besides the build: an X server, a
# D-Bus session, and xdotool to see the windows appear.
MEASURE_PACKAGES=(
  xvfb dbus-daemon xdotool
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the missing ones among the packages named, or among PACKAGES.
ensure_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "== All required Debian packages are installed."
    return
  fi
  echo "== Installing missing Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Makes the Wine prefix of the build folder $1 once, before the tests start
# several Wine processes at a time: its first start takes seconds and must not
# be raced. Wine runs there as cmake/MinGW-w64.cmake runs it, with the build
# folder's own home.
prepare_wine_prefix() {
  [ -f "$1/wine-prefix/system.reg" ] && return 0
  mkdir -p "$1/wine-home"
  HOME="$1/wine-home" WINEPREFIX="$1/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
    wineboot --init >/dev/null 2>&1
  HOME="$1/wine-home" WINEPREFIX="$1/wine-prefix" wineserver --wait
}

jobs_count() {
  nproc 2>/dev/null || echo 2
}
