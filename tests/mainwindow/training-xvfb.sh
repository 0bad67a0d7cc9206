#!/usr/bin/env bash
# A training run whose noise level follows the answers, as a person runs it, on a copy of the
# demo installation under its own Xvfb: the client "Testfall, Erika" trains 24 syllables over
# noise per syllable with "Störpegel anpassen" on, from -20 dB. The microphone answers every
# syllable; the operator marks some answers wrong with Space. At the end the chart shows the
# track; File > Save writes it into the run file ([Störpegel]) and the history's entry line
# ("Schwelle="); the run opened again from the client database shows the same track, and the
# training report shows the threshold per day.
#   training-xvfb.sh <orva> <demo installation> <orva_screenshot> <artefacts folder>
set -euo pipefail
orva=$1 demo=$2 screenshot=$3 artefacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-session.sh"
standard_session training-log.txt
make_installation
cat >>"$work/bin/ORVA.ini" <<INI
Rauschpegel=-20
Wiederholungen=4
Mit Rauschen=1
Störpegel anpassen=1
INI
# Written by the program, the file starts with a byte-order mark: without one it would be read
# in the old single-byte encoding, and the "ö" of the new key would not match.
{ printf '\xEF\xBB\xBF'; cat "$work/bin/ORVA.ini"; } >"$work/ORVA.ini.bom"
mv "$work/ORVA.ini.bom" "$work/bin/ORVA.ini"
start_display 122

(cd "$work/bin" && exec ./orva) &
orva_pid=$!
main=$(wait_for_window "^ORVA 3.1.31$" 20) || fail "the main window did not appear"
sleep 3.5 # the splash screen goes after three seconds
xdotool windowfocus --sync "$main" key F4

# The operator's verdicts: Space on these answers (counted from 1), every other one stays right.
wrong=" 9 12 15 16 19 22 24 "
judged=0
for _ in $(seq 1500); do
    grep -q '^BEGIN: End Experiment$' "$work/bin/log.txt" && break
    seen=$(grep -c '^Start Verification: waitTime' "$work/bin/log.txt" || true)
    if [ "$seen" -gt "$judged" ]; then
        judged=$seen
        if [[ "$wrong" == *" $judged "* ]]; then
            xdotool windowfocus --sync "$main" key space
        fi
        [ "$judged" = 14 ] && "$screenshot" "$artefacts/training-adaptive-running.png"
    fi
    sleep 0.1
done
grep -q '^BEGIN: End Experiment$' "$work/bin/log.txt" || fail "the training did not end"
sleep 1
if warning=$(wait_for_window "ORVA Warnung" 2); then
    xdotool windowfocus --sync "$warning" key Return
    sleep 0.5
fi
"$screenshot" "$artefacts/training-adaptive-track.png"
grep '^   Noise track' "$work/bin/log.txt" || fail "the training had no noise track"

# File > Save: Datei, Speichern.
xdotool windowfocus --sync "$main" key alt+d
sleep 0.5
xdotool key s
info=$(wait_for_window "ORVA Hinweis" 10) || fail "no message after saving"
xdotool windowfocus --sync "$info" key Return
run=$(ls "$work"/data/de_de/Testfall-Erika_*.orv 2>/dev/null | head -n 1)
[ -n "$run" ] || fail "no run file was written"
cp "$run" "$artefacts/training-adaptive-run.orv"
cp "$work/data/Testfall-Erika.orl" "$artefacts/training-adaptive-history.orl"
python3 - "$run" "$work/data/Testfall-Erika.orl" <<'PY' || fail "the track is not in the files"
import sys
run = open(sys.argv[1], encoding="utf-8-sig").read().splitlines()
section = run[run.index("[Störpegel]") + 1:]
levels = [int(l.split("=", 1)[1]) for l in section if l.startswith("Pegel")]
threshold = [l for l in section if l.startswith("Schwelle=")]
print("levels:", levels, threshold)
assert len(levels) == 24 and all(-30 <= l <= -3 for l in levels), levels
assert levels[0] == -20, levels
assert threshold, "no threshold"
history = open(sys.argv[2], encoding="utf-8-sig").read()
assert " : Schwelle=" in history, history
PY

# Datei > Öffne Datenbank: the client, then its run, opened with a double click.
open_first_run Klientendaten alt+d f "$artefacts/training-adaptive-database.png"
sleep 1
"$screenshot" "$artefacts/training-adaptive-reopened.png"
xdotool search --onlyvisible --name "^Klientendaten$" >/dev/null 2>&1 \
    && fail "the double click did not open the run"
grep -q '^END  : On OptionsDataBase$' "$work/bin/log.txt" || fail "the run was not opened again"

# Ansicht > Übungsbericht: from Datei two menus to the left, then its second entry.
xdotool windowfocus --sync "$main" key alt+d
sleep 0.5
xdotool key Left Left Down Return
if question=$(wait_for_window "Bestätigung" 2); then
    xdotool windowfocus --sync "$question" key alt+n
fi
for _ in $(seq 25); do grep -q '^START   OSRep$' "$work/bin/log.txt" && break; sleep 0.2; done
grep -q '^START   OSRep$' "$work/bin/log.txt" || fail "the report view did not open"
sleep 1
"$screenshot" "$artefacts/training-adaptive-report.png"

xdotool windowfocus --sync "$main" key alt+d
sleep 0.5
xdotool key b
wait_for_exit "$orva_pid" 60 || fail "the program ended with $?"
orva_pid=
echo "1 passed, 0 failed"
