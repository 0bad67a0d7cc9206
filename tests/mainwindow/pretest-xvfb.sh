#!/usr/bin/env bash
# A whole pre-test as a person runs it, on a copy of the demo installation under its own Xvfb:
# the microphone is a WAV file of voice-like bursts about every second, the headphones a WAV
# file. F6 starts the run; at its end the status line says "komplett", File > Save writes the
# run file with its recorded answers and the client's training history gets its entry.
# Then the review of the answers: the run opened again from the client database, F2, the first
# answer's onset moved 30 ms later with the keys and taken, kept, File > Save: the run's one file
# holds the corrected "Messung", the last row of its correction log says so with the old value,
# and the marks keep the voice key's values. Last, the program started again in English with its
# headphones on a PulseAudio server of the test's own: the run opened, F2, P plays the answer,
# which parec records from the headphones' monitor; the recording must hold the answer's energy
# envelope (answer-heard.py). What cannot be judged there (no server, a recording cut short)
# ends the test with SKIP, after the parts before it have passed.
#   pretest-xvfb.sh <orva> <demo installation> <orva_screenshot> <artefacts folder>
set -euo pipefail
orva=$1 demo=$2 screenshot=$3 artefacts=$4
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/xvfb-session.sh"
standard_session pretest-log.txt
make_installation
start_display 121
pulse_pid=
parec_pid=
stop_sound() { # parec first, which would complain about its server going
    for pid in $parec_pid $pulse_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    parec_pid='' pulse_pid=''
}
trap 'stop_sound; cleanup' EXIT
skip() {
    echo "SKIP: $* (the pre-test, its save and the correction of the reopened run passed)"
    exit 77
}

(cd "$work/bin" && exec ./orva) &
orva_pid=$!
main=$(wait_for_window "^ORVA 3.1.31$" 20) || fail "the main window did not appear"
sleep 3.5 # the splash screen goes after three seconds
xdotool windowfocus --sync "$main" key F6
sleep 8
"$screenshot" "$artefacts/pretest-running.png"
# 12 syllables of at most 2 s answer and 2 s verification each, after a 2.25 s countdown.
for _ in $(seq 90); do
    grep -q '^BEGIN: End Experiment$' "$work/bin/log.txt" && break
    sleep 1
done
grep -q '^BEGIN: End Experiment$' "$work/bin/log.txt" || fail "the pre-test did not end"
sleep 1
# Bursts that came within 200 ms of a syllable's start are reported once at the end.
if warning=$(wait_for_window "ORVA Warnung" 2); then
    "$screenshot" "$artefacts/pretest-early-onsets.png"
    xdotool windowfocus --sync "$warning" key Return
    sleep 0.5
fi
"$screenshot" "$artefacts/pretest-finished.png"
[ "$(grep -c '^   OnAudioInput: startVerification$' "$work/bin/log.txt")" -ge 12 ] \
    || fail "not every syllable was answered"

# File > Save: Datei, Speichern.
xdotool windowfocus --sync "$main" key alt+d
sleep 0.5
xdotool key s
info=$(wait_for_window "ORVA Hinweis" 10) || fail "no message after saving"
xdotool windowfocus --sync "$info" key Return
run=$(ls "$work"/data/de_de/Testfall-Erika_*-VT12.orv 2>/dev/null | head -n 1)
[ -n "$run" ] || fail "no run file was written"
cp "$run" "$artefacts/pretest-run.orv"
python3 - "$run" <<'PY' || fail "the run file's measurements are not all answered in 200 to 2000 ms"
import sys
text = open(sys.argv[1], encoding="utf-8-sig").read()
times = []
for line in text.splitlines():
    if line.startswith("Messung"):
        times.append(int(line.split("=", 1)[1]))  # + right, - wrong or no answer
print("reaction times:", times)
assert len(times) == 12, len(times)
assert all(200 <= t <= 2000 for t in times), times
PY
[ -s "$work/data/Testfall-Erika.orl" ] || fail "the training history was not saved"
grep -q '^\[ExpList\]' "$work/data/Testfall-Erika.orl" || fail "the training history has no entry list"
recordings=${run%.orv}
[ -s "$recordings/marks.tsv" ] && [ -n "$(ls "$recordings"/answer*.flac 2>/dev/null)" ] \
    || fail "the answers were not recorded beside the run file"
cp "$recordings/marks.tsv" "$work/marks-before.tsv"

# The review of the run opened again: Datei → Öffne Datenbank, F2, the first answer's onset
# 30 ms later, taken with Return; Esc, kept, Datei → Speichern.
open_first_run Klientendaten alt+d f
xdotool windowfocus --sync "$main" key F2
review=$(wait_for_window "^ORVA: Antworten pr" 5) || fail "F2 opened no review of the answers"
sleep 0.5
"$screenshot" "$artefacts/review-window-de_de.png"
xdotool windowfocus --sync "$review" key shift+Right shift+Right shift+Right Return
sleep 0.3
xdotool key Escape
keep=$(wait_for_window "^Best" 5) || fail "the changed review was closed without a question"
xdotool windowfocus --sync "$keep" key Return
sleep 0.5
xdotool windowfocus --sync "$main" key alt+d
sleep 0.5
xdotool key s
info=$(wait_for_window "ORVA Hinweis" 10) || fail "no message after saving the corrected run"
xdotool windowfocus --sync "$info" key Return
runs=$(ls "$work"/data/de_de/Testfall-Erika_*.orv)
[ "$runs" = "$run" ] || fail "the corrected run is not in its own file alone: $runs"
cp "$recordings/corrections.tsv" "$artefacts/pretest-corrections.tsv"
python3 - "$run" "$artefacts/pretest-run.orv" "$recordings" "$work/marks-before.tsv" <<'PY' \
    || fail "the run file, its correction log and its marks do not agree"
import sys
run, first, folder, marks_before = sys.argv[1:]
def measurements(path):
    lines = open(path, encoding="utf-8-sig").read().splitlines()
    return {int(l[7:].split("=")[0]): int(l.split("=", 1)[1]) for l in lines if l.startswith("Messung")}
def table(path):
    rows = [l.split("\t") for l in open(path, encoding="utf-8").read().splitlines() if l]
    return [dict(zip(rows[0], row)) for row in rows[1:]]
now, before = measurements(run), measurements(first)
last = table(folder + "/corrections.tsv")[-1]
print("saved:", now)
print("last correction:", last)
k = int(last["presentation"])
assert last["field"] == "Messung" and last["who"] and last["when"], last
assert int(last["old"]) == before[k] and int(last["new"]) == now[k] != before[k], (before[k], now[k])
assert 25 <= now[k] - before[k] <= 35, "not the 30 ms the keys moved the onset"
assert {j: v for j, v in now.items() if j != k} == {j: v for j, v in before.items() if j != k}
key = lambda rows: {r["presentation"]: r["voice_key"] for r in rows}
assert key(table(folder + "/marks.tsv")) == key(table(marks_before)), "the voice key's values changed"
PY

xdotool windowfocus --sync "$main" key alt+d
sleep 0.5
xdotool key b
wait_for_exit "$orva_pid" 60 || fail "the program ended with $?"
orva_pid=
# The headphones' file is complete once the program has ended: it must hold the syllables.
python3 - "$work/headphones.wav" <<'PY' || fail "the syllables were not played"
import struct, sys, wave
w = wave.open(sys.argv[1])
frames = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
loud = sum(1 for s in samples if abs(s) > 3000)
print("played: %.1f s, %d loud samples" % (w.getnframes() / 44100, loud))
assert w.getframerate() == 44100 and w.getnchannels() == 2
assert loud > 12 * 1000, loud
PY

# In English, with the headphones on a PulseAudio server of the test's own.
command -v pulseaudio >/dev/null && command -v parec >/dev/null || skip "no pulseaudio or parec"
pulse=$work/pulse
mkdir -m 700 "$pulse"
cat >"$pulse/session.pa" <<PA
load-module module-native-protocol-unix socket=$pulse/native auth-anonymous=1
load-module module-null-sink sink_name=headphones rate=44100 channels=2
PA
HOME=$pulse XDG_RUNTIME_DIR=$pulse PULSE_RUNTIME_PATH=$pulse/runtime pulseaudio -n \
    --daemonize=no --exit-idle-time=-1 -F "$pulse/session.pa" --log-target=stderr \
    >"$pulse/log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do
    [ -S "$pulse/native" ] && break
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.05
done
[ -S "$pulse/native" ] || skip "the PulseAudio server did not start: $(tail -n 3 "$pulse/log")"
export PULSE_SERVER=unix:$pulse/native
sed -i -e 's/^language=de_de$/language=en_uk/' \
    -e 's/^AudioOutput=.*/AudioOutput=pulse:headphones/' "$work/bin/registry.ini"
ln -s "$demo/bin/en_uk" "$work/bin/en_uk" # the English texts
(cd "$work/bin" && exec ./orva) &
orva_pid=$!
main=$(wait_for_window "^ORVA 3.1.31$" 20) || fail "the main window did not appear again"
sleep 3.5 # the splash screen
open_first_run "Client Data" alt+f o
xdotool windowfocus --sync "$main" key F2
review=$(wait_for_window "^ORVA: Review answers$" 5) || fail "F2 opened no English review"
sleep 0.5
"$screenshot" "$artefacts/review-window-en_uk.png"

# P plays the review's first answer from its start; parec listens from before.
answer=$recordings/$(awk -F'\t' 'NR == 2 { print $2 }' "$recordings/marks.tsv")
sox -q "$answer" -t raw -e signed -b 16 -c 1 -r 44100 "$work/answer.raw"
parec -d headphones.monitor --format=s16le --rate=44100 --channels=1 >"$work/heard.raw" &
parec_pid=$!
for _ in $(seq 100); do
    [ -s "$work/heard.raw" ] && break
    sleep 0.05
done
[ -s "$work/heard.raw" ] || skip "parec recorded nothing from the headphones' monitor"
xdotool windowfocus --sync "$review" key p
sleep "$(soxi -D "$answer")"
sleep 2
kill -0 "$pulse_pid" 2>/dev/null || skip "the PulseAudio server ended during the playback"
stop_sound
verdict=0
python3 "$here/answer-heard.py" "$work/answer.raw" "$work/heard.raw" || verdict=$?
case $verdict in
0) ;;
77) skip "the playback of the answer could not be judged" ;;
*) fail "the headphones did not play the answer" ;;
esac
xdotool windowfocus --sync "$review" key Escape
kill -TERM "$orva_pid"
wait_for_exit "$orva_pid" 60 || fail "the program ended with $?"
orva_pid=
echo "1 passed, 0 failed"
