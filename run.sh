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

# The program reads and writes "matiere.ref" in its working folder. With
# --atelier, as from the desktop menu, that is ~/Ovarel: the program creates it
# and copies the starter catalogue there on the first start; a user's own file
# is never replaced.
exe="$PWD/build/ui/ovarel"
echo "== Starting Ovarel in $HOME/Ovarel"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" --atelier
else
  echo "== No display found: running under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" --atelier
fi
