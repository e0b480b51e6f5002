#!/usr/bin/env bash
# Starts the unpacked package as the desktop menu does: the desktop entry's
# command line, found on the PATH, under a fresh home folder, from a working
# folder that is not the home (offscreen). Checks that the first start works in
# ~/Ovarel and seeds it from the starter catalogue, that a second start leaves a
# changed catalogue alone, and that without --atelier the working folder stays.
#
#   first_start.sh SOURCE UNPACK_FOLDER APP_ID VERSION
set -uo pipefail
source="$1" unpacked="$2" app_id="$3" version="$4"
u="$unpacked/usr"
desktop="$u/share/applications/$app_id.desktop"
[ -x "$u/bin/ovarel" ] && [ -f "$desktop" ] || { echo "no unpacked package in $unpacked"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what="$1"; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

scratch="$(mktemp -d)"
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

# The command line of the desktop entry: no field codes, split on spaces.
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
read -r -a command <<<"$exec_line"
echo "Exec: $exec_line"

# Starts the program in folder $1 with home $2 and the given command, waits until
# it has run for a while in the working folder it chose, which is printed; then
# ends it.
run_a_while() { # folder home command...
  local folder="$1" home="$2"; shift 2
  (cd "$folder" && exec env HOME="$home" PATH="$u/bin:$PATH" QT_QPA_PLATFORM=offscreen \
     XDG_RUNTIME_DIR="$scratch/runtime" "$@" >"$scratch/out.log" 2>&1) &
  pid=$!
  local cwd=
  for _ in $(seq 1 32); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || break
    cwd="$(readlink "/proc/$pid/cwd")"
  done
  # Still running after 8 s: it got past its start without failing.
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; wait "$pid" 2>/dev/null
    pid=
    echo "$cwd"
  else
    wait "$pid"; echo "program ended early with status $? :" >&2; cat "$scratch/out.log" >&2
    pid=
    return 1
  fi
}
mkdir -m 700 "$scratch/runtime" "$scratch/home" "$scratch/started"

# --- the first start, from the menu -----------------------------------------------------
cwd="$(run_a_while "$scratch/started" "$scratch/home" "${command[@]}")"
check "first start keeps running" test $? -eq 0
check "first start works in ~/Ovarel" test "$cwd" = "$scratch/home/Ovarel"
check "first start copies the starter catalogue" cmp -s "$source/data/matiere.ref" "$scratch/home/Ovarel/matiere.ref"
# Beside the catalogue, only the lock file that its loading makes: no temporary copy.
check "no temporary copy left in ~/Ovarel" \
  test -z "$(ls -A "$scratch/home/Ovarel" | grep -vx -e matiere.ref -e .matiere.ref.lock)"
check "nothing is written where it was started" test -z "$(ls -A "$scratch/started")"

# --- the second start leaves the workshop's catalogue alone -------------------------------
head -c 784 "$source/data/matiere.ref" >"$scratch/home/Ovarel/matiere.ref"
cp "$scratch/home/Ovarel/matiere.ref" "$scratch/changed.ref"
cwd="$(run_a_while "$scratch/started" "$scratch/home" "${command[@]}")"
check "second start keeps running" test $? -eq 0
check "second start works in ~/Ovarel" test "$cwd" = "$scratch/home/Ovarel"
check "second start keeps the changed catalogue" cmp -s "$scratch/changed.ref" "$scratch/home/Ovarel/matiere.ref"

# --- without the option, the working folder is the one it was started in -----------------
mkdir -m 700 "$scratch/other-home"
cp "$source/data/matiere.ref" "$scratch/started/matiere.ref"
cwd="$(run_a_while "$scratch/started" "$scratch/other-home" "$u/bin/ovarel")"
check "plain start keeps running" test $? -eq 0
check "plain start works where it was started" test "$cwd" = "$scratch/started"
check "plain start makes no ~/Ovarel" test ! -e "$scratch/other-home/Ovarel"
rm "$scratch/started/matiere.ref"

# --- --help and --version answer without any display -------------------------------------
help="$(cd "$scratch/started" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$u/bin/ovarel" --help)"
check "--help without a display" test $? -eq 0
check "--help tells of --atelier" grep -q -- '--atelier' <<<"$help"
ver="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$u/bin/ovarel" --version)"
check "--version without a display" test $? -eq 0
check "--version is Ovarel $version.0" test "$ver" = "Ovarel $version.0"

echo "$failures failed"
[ $failures -eq 0 ]
