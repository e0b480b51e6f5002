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

# What ./test.sh needs besides PACKAGES: a PostgreSQL server for the shop
# journal's tests (tests/journal/pg_server.sh). Never installed by ./run.sh.
TEST_PACKAGES=(
  postgresql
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

jobs_count() {
  nproc 2>/dev/null || echo 2
}
