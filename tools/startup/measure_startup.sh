#!/usr/bin/env bash
# Start-up time and peak memory of Ovarel against a bare Qt window.
#
#     tools/startup/measure_startup.sh [rounds] [build-dir] [program]
#
# Builds the program and tools/startup/bare_window (Release, in build/ unless
# told otherwise), then starts them alternately under one Xvfb server and one
# D-Bus session, swapping which goes first each round. Each start is timed from
# the process's launch until xdotool sees one of its windows mapped; the peak
# resident memory (VmHWM) is read 1 s later. Prints the medians and the ratios
# of Ovarel to the bare window. Goal: start-up <= 1.3x, memory <= 1.5x.
# `program` measures another build of Ovarel (an older one, say) against the
# same bare window.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
rounds="${1:-15}"
build="$(realpath -m "${2:-$here/build}")"
ovarel="$(realpath -m "${3:-$build/ui/ovarel}")"

if [ -z "${OVAREL_MEASURE_SESSION:-}" ]; then
  source "$here/scripts/common.sh"
  ensure_packages "${MEASURE_PACKAGES[@]}"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOVAREL_BUILD_TESTS=OFF \
      "${launcher[@]}" >/dev/null
  fi
  type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
  [ "$type" = Release ] || echo "== Note: $build is a $type build; the figures are for Release."
  cmake --build "$build" -j 2 --target ovarel bare_window >/dev/null
  # An X server of its own: Xvfb picks a free display itself and writes its
  # number to fd 3, without the race of xvfb-run -a over the lock files when
  # other X servers start on the machine at the same moment.
  number="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; rm -f "$number"' EXIT
  for _ in $(seq 100); do
    [ -s "$number" ] && break
    sleep 0.1
  done
  [ -s "$number" ] || { echo "measure_startup: Xvfb did not start" >&2; exit 1; }
  status=0
  DISPLAY=":$(head -1 "$number")" OVAREL_MEASURE_SESSION=1 \
    dbus-run-session -- "$0" "$rounds" "$build" "$ovarel" || status=$?
  exit "$status"
fi

bare="$build/tools/startup/bare_window"
# The program reads its catalogue in the working folder; both run there.
work="$(mktemp -d)"
cp "$here/data/matiere.ref" "$work/"
cd "$work"
running=""
trap 'if [ -n "$running" ]; then kill "$running" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# Starts one program; sets took (start-up, µs) and peak (VmHWM, KiB). Returns 2
# when the program could not reach the X server: on some sandboxed machines the
# server drops a new connection now and then, before any work is done.
start_once() {
  local start pid
  start="$(now_us)"
  "$1" >/dev/null 2>"$work/stderr" &
  pid=$!
  running=$pid
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      running=""
      grep -q 'platform plugin "xcb"' "$work/stderr" && return 2
      echo "measure_startup: $1 ended before showing a window:" >&2
      tail -5 "$work/stderr" >&2
      return 1
    fi
    if (( $(now_us) - start > 30000000 )); then
      echo "measure_startup: $1 showed no window within 30 s" >&2
      return 1
    fi
  done
  took=$(( $(now_us) - start ))
  sleep 1
  peak="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  running=""
}

# A start the X server refused is no measure of the program: started again,
# up to 5 times, and counted.
refused=0
measure() {
  local try status
  for try in 1 2 3 4 5; do
    status=0
    start_once "$1" || status=$?
    [ "$status" -eq 2 ] || return "$status"
    refused=$((refused + 1))
  done
  echo "measure_startup: the X server refused $1 five times in a row" >&2
  return 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start of each first, not counted: the files are then in the page cache.
measure "$bare"
measure "$ovarel"

bare_times=() bare_mems=() ovarel_times=() ovarel_mems=()
for ((round = 1; round <= rounds; round++)); do
  if (( round % 2 )); then order=(bare ovarel); else order=(ovarel bare); fi
  for which in "${order[@]}"; do
    if [ "$which" = bare ]; then
      measure "$bare"
      bare_times+=("$took"); bare_mems+=("$peak")
    else
      measure "$ovarel"
      ovarel_times+=("$took"); ovarel_mems+=("$peak")
    fi
  done
  echo "round $round/$rounds: bare ${bare_times[-1]} µs ${bare_mems[-1]} KiB," \
       "Ovarel ${ovarel_times[-1]} µs ${ovarel_mems[-1]} KiB"
done

bt="$(printf '%s\n' "${bare_times[@]}" | median)"
bm="$(printf '%s\n' "${bare_mems[@]}" | median)"
ot="$(printf '%s\n' "${ovarel_times[@]}" | median)"
om="$(printf '%s\n' "${ovarel_mems[@]}" | median)"
[ "$refused" -eq 0 ] || echo "($refused starts refused by the X server were started again)"
awk -v bt="$bt" -v bm="$bm" -v ot="$ot" -v om="$om" -v n="$rounds" 'BEGIN {
  printf "medians of %d rounds\n", n
  printf "  bare window: start-up %7.1f ms, peak memory %5.1f MiB\n", bt / 1000, bm / 1024
  printf "  Ovarel:      start-up %7.1f ms, peak memory %5.1f MiB\n", ot / 1000, om / 1024
  rt = ot / bt; rm = om / bm
  printf "ratios: start-up %.2fx (goal <= 1.3x, %s), memory %.2fx (goal <= 1.5x, %s)\n",
         rt, rt <= 1.3 ? "met" : "missed", rm, rm <= 1.5 ? "met" : "missed"
}'
