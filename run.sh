#!/usr/bin/env bash
# Installs what is missing, builds the program in build/ and starts it in a
# working folder that holds the catalogue file.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages

echo "== Configuring and building (Release) in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOVAREL_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(jobs_count)"

# The program reads and writes "matiere.ref" in its working folder. The first
# start copies the starter catalogue there; a user's own file is never replaced.
workdir="${OVAREL_WORKDIR:-$HOME/Ovarel}"
mkdir -p "$workdir"
if [ ! -e "$workdir/matiere.ref" ]; then
  cp data/matiere.ref "$workdir/matiere.ref"
  echo "== Copied the starter catalogue to $workdir/matiere.ref"
fi

exe="$PWD/build/ui/ovarel"
cd "$workdir"
echo "== Starting Ovarel in $workdir"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
else
  echo "== No display found: running under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe"
fi
