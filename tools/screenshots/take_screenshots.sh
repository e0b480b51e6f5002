#!/usr/bin/env bash
# Takes the README's screenshots from the real program under Xvfb.
#
#     tools/screenshots/take_screenshots.sh [build/ui/ovarel] [docs/screenshots]
#
# Needs xvfb, xdotool, imagemagick and poppler-utils
# (apt-get install xvfb xdotool imagemagick poppler-utils).
# Runs the program in a temporary folder holding the starter catalogue and a
# made-up casting journal, and drives it with the mouse and keyboard.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
exe="$(realpath "${1:-$here/build/ui/ovarel}")"
out="$(realpath -m "${2:-$here/docs/screenshots}")"
mkdir -p "$out"
work="$(mktemp -d)"
cp "$here/data/matiere.ref" "$work/"

if [ -z "${OVAREL_IN_XVFB:-}" ]; then
  OVAREL_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$exe" "$out"
fi

cd "$work"
# The master of the silicone mould's picture: a block of 60 x 25 x 40 mm drawn
# turned 30° about z, as an ASCII STL.
awk -v L=60 -v W=25 -v H=40 -v deg=30 'BEGIN {
  c = cos(deg * atan2(0, -1) / 180); s = sin(deg * atan2(0, -1) / 180)
  # Two triangles per face, corners as x y z in 0/1, wound outwards.
  n = split("000 010 110 000 110 100 001 101 111 001 111 011 000 100 101 000 101 001 " \
            "010 011 111 010 111 110 000 001 011 000 011 010 100 110 111 100 111 101", v, " ")
  print "solid support"
  for (t = 1; t <= n; t += 3) {
    print " facet normal 0 0 0\n  outer loop"
    for (k = t; k < t + 3; k++) {
      x = substr(v[k], 1, 1) * L; y = substr(v[k], 2, 1) * W; z = substr(v[k], 3, 1) * H
      printf "   vertex %.6f %.6f %.6f\n", x * c - y * s, x * s + y * c, z
    }
    print "  endloop\n endfacet"
  }
  print "endsolid support"
}' > "$work/support.stl"
# The user's settings of this run (the casting margins) start empty, in the temporary folder.
export XDG_CONFIG_HOME="$work/config"
# The casting journal of this run: forty made-up entries, in the temporary folder.
export XDG_DATA_HOME="$work/data"
"$(dirname "$exe")/../tools/journal/journal_demo" "$XDG_DATA_HOME/ovarel/journal.sqlite" 40
# A scale on a pseudo-terminal, reached through a link as a USB adapter is; it
# pours what is written on its input.
mkfifo "$work/scale.in"
"$(dirname "$exe")/../tools/scale-sim/ovarel-scale-sim" --protocole continu-entete --final 0 \
  --debit 400 --stabilisation 0.5 --lien "$work/balance" < "$work/scale.in" > /dev/null &
sim=$!
exec 3> "$work/scale.in"
mkdir -p "$XDG_CONFIG_HOME/Ovarel"
printf '[Balance]\nPort=%s\nProtocole=continu-entete\n' "$work/balance" > "$XDG_CONFIG_HOME/Ovarel/Ovarel.conf"
"$exe" &
pid=$!
trap 'kill $pid $sim 2>/dev/null || true; rm -rf "$work"' EXIT

shot() { # name window-id ("root": the whole screen, cut to the main window and what opens over it)
  if [ "$2" = root ]; then
    import -window root -crop 792x566+"$X"+"$Y" +repage "$out/$1.png"
  else
    import -window "$2" "$out/$1.png"
  fi
}
window() { xdotool search --sync --name "$1" | head -1; }

sleep 2
shot splash "$(window FormSplashScreen)"
sleep 4 # the splash closes at the timer's first tick
main="$(window "Calcul des parts")"
eval "$(xdotool getwindowgeometry --shell "$main")" # X, Y of the main window
# Positions below are in the main window, at its initial size.
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.5; }
typein() { xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat 3 1; xdotool key ctrl+a; xdotool type "$3"; }

shot material "$main"
click 169 67                         # the drop-down's arrow: its list, as wide as the longest name
shot material-list root
xdotool key Escape; sleep 0.5
click 100 16                         # "1. Calcul du Volume"
shot volume-connu "$main"
xdotool key alt+m; sleep 1               # "Moule silicone…"
mould="$(window '^Moule silicone$')"
xdotool windowfocus --sync "$mould"
xdotool key alt+b                        # the most compact box
xdotool key alt+c                        # "Choisir le maître…": the open dialog
xdotool windowfocus --sync "$(window '^Open$')"
xdotool key ctrl+a; xdotool type "$work/support.stl"; xdotool key Return; sleep 3
xdotool mousemove 0 0; sleep 0.5
shot mould "$mould"
xdotool windowfocus --sync "$mould"; xdotool key Escape; sleep 0.5
click 40 52                          # "Prisme"
typein 218 213 120; typein 666 325 40; typein 170 485 85
xdotool mousemove 0 0; sleep 1       # no tooltip in the picture
shot volume-prisme "$main"
click 130 52                         # "Cylindre"
typein 106 189 60; typein 570 389 90
xdotool mousemove 0 0; sleep 1
shot volume-cylindre "$main"
# A refused key: the field flashes for 200 ms, taken at once.
xdotool mousemove $((X + 106)) $((Y + 189)) click 1; xdotool key End; xdotool type x
shot refused-key "$main"
sleep 0.5; typein 106 189 60
click 40 52                          # back to "Prisme", whose volume is carried on
click 490 16                         # "3. Résultat"
# The casting margins: 3 pieces, 10 % of losses, 15 g of residue in the upper bowl.
typein 86 509 3; typein 198 509 10; typein 174 533 15; xdotool key Tab
xdotool mousemove 0 0; sleep 0.5
shot result "$main"
click 330 415                        # "Journal…"
journal="$(window '^Journal des coulées$')"; sleep 1
shot journal "$journal"
xdotool windowfocus --sync "$journal"; xdotool key Escape; sleep 0.5
click 654 542                        # the PDF export: the save dialog offers its own name
xdotool key ctrl+a; xdotool type "$work/sheet.pdf"; xdotool key Return
# A slow (sanitizer) build takes a while to write it; a finished PDF ends with %%EOF.
for _ in $(seq 100); do
  tail -c 16 "$work/sheet.pdf" 2>/dev/null | grep -q '%%EOF' && break
  sleep 0.2
done
sleep 0.5
pdftoppm -png -r 80 -singlefile "$work/sheet.pdf" "$out/job-sheet"
click 493 542                        # "&À Propos"
about="$(window '^About$')"
shot about "$about"
xdotool mousemove --window "$about" 147 191 click 1; sleep 0.5 # its "OK"
click 330 351                        # "Peser…": the guided weighing of the result shown
weighing="$(window '^Pes.*guid.*e$')"; sleep 1
xdotool windowfocus --sync "$weighing"
# The upper bowl typed on target, then too much of the lower one read from the
# scale and validated: the correction offered; the lower bowl lifted off (the
# pan back to 0 g), and the upper bowl back on the pan, untared, with A added.
xdotool type "755,5"; xdotool key Return; sleep 0.3
echo "verser 752" >&3; sleep 4
xdotool key alt+v; sleep 0.5
echo "verser 0" >&3; sleep 4
echo "verser 767" >&3; sleep 4
shot weighing "$weighing"
