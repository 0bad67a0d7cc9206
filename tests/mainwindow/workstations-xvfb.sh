#!/usr/bin/env bash
# Two workstations on one data folder, as a practice runs them: two installations of their own
# (bin/ with the program, registry values of a shared layout whose data= names one folder), each
# program run by another operator of one group, both started at once under one Xvfb and driven
# with real keys and clicks.
#   a. both run a pre-test of their own client at the same time and save it: both run files and
#      both history entries are there;
#   b. what one saved turns up in the other's client list without a restart: B opens A's run;
#   c. both run the same client at once (aborted after a few syllables): the one that ends second
#      says that entries from another workstation were kept, and both entries are in the history;
#   d. a run A deleted while B was asking whether to delete it: B says it is gone;
#   e. the export from the client database: the folder chosen, the question before replacing an
#      older table answered, the table's values those of the run file;
#   f. A deletes B's run: recordings and all, although another operator saved them.
# The files are checked with shell tools after both programs have ended.
#   workstations-xvfb.sh <orva> <demo installation> <orva_screenshot> <artefacts folder>
set -euo pipefail
orva=$1 demo=$2 screenshot=$3 artefacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-session.sh"
standard_session two-workstations-a-log.txt
pid_a='' pid_b=''
stop_programs() {
    for pid in $pid_a $pid_b; do kill "$pid" 2>/dev/null || true; done
    for pid in $pid_a $pid_b; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pid_a='' pid_b=''
}
trap 'stop_programs; cleanup' EXIT
fail() { # stderr: from inside $(…) the reason would go into the variable
    echo "FAIL: $*" >&2
    for ws in a b; do
        [ -f "$work/$ws/bin/log.txt" ] && cp "$work/$ws/bin/log.txt" "$artefacts/two-workstations-$ws-log.txt"
    done
    "$screenshot" "$artefacts/two-workstations-failed.png" 2>/dev/null || true
    rm -rf "$artefacts/two-workstations-failed"
    mkdir -p "$artefacts/two-workstations-failed"
    cp -r "$work/server/data" "$work/snapshots" "$artefacts/two-workstations-failed/" 2>/dev/null || true
    exit 1
}

# The operators: users of no account in one group, as setpriv makes them; as another user than
# root the test cannot make them, and both programs run as this user (said in the log).
group=61000
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    declare -A uid=([a]=61001 [b]=61002)
    operator() { echo "setpriv --reuid=${uid[$1]} --regid=$group --clear-groups"; }
    own() { chown "$@"; }
    echo "the workstations run as the users ${uid[a]} and ${uid[b]} of the group $group"
else
    declare -A uid=([a]=$(id -u) [b]=$(id -u))
    group=$(id -g)
    operator() { :; }
    own() { :; }
    echo "NOTE: not root (or no setpriv): both workstations run as this user, $(id -un)"
fi

data=$work/server/data
declare -A client=([a]="Amsel Anna" [b]="Berg Bernd")
chmod 755 "$work"
make_voice "$work"
mkdir -p "$data" "$work/export"
for code in de_de en_us en_uk es_es fr_fr pl_pl; do mkdir -p "$data/$code"; done
# The folder as the package's set-up leaves it: the group's, group-writable, set-group-ID.
own -R "0:$group" "$work/server"
find "$data" -type d -exec chmod 02770 {} +
# A run of the common client, made earlier by hand in the run file format, so that both find
# the client in the database.
printf '%s\r\n' 'ORVA Experiment 2.0' '[Intro]' 'Modus=PreTest' 'Language=de_de' '[Proband]' \
    'Name=Gemeinsam' 'Vorname=Gabi' 'Geburtstag=07.08.2012' 'Versuchsdatum=17.05.2024 14:30' \
    '[Waves]' 'Wave1=ba' '[Daten]' 'Anzahl=1' 'Silbe1=ba' 'Messung1=480' \
    '[Durchschnitt]' 'Durchschnitt=480' >"$data/de_de/Gemeinsam-Gabi_24-05-17_14-30-VT01.orv"
own "0:$group" "$data/de_de/Gemeinsam-Gabi_24-05-17_14-30-VT01.orv"
chmod 0660 "$data/de_de/Gemeinsam-Gabi_24-05-17_14-30-VT01.orv"
# An older export, which the export must ask about before replacing it.
printf 'old\n' >"$work/export/trials_beh.tsv"

for ws in a b; do
    root=$work/$ws
    mkdir -p "$root/bin" "$root/home/.config/orva" "$root/runtime"
    cp "$orva" "$root/bin/orva"
    ln -s "$demo/media" "$root/media"
    cat >"$root/bin/registry.ini" <<INI
[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norquell\\ORVA\\3.1]
root=$root
TrueUpdateDir=$root/update
language=de_de
layout=shared
data=$data
AudioOutput=file:$root/headphones.wav
AudioInput=file:$work/microphone.wav
INI
    write_settings "$root/home/.config/orva/ORVA.ini"
    read -r last first <<<"${client[$ws]}"
    # Aborted pre-tests are kept too (an option), so that both save the common client's run.
    sed -i "s/^Name=.*/Name=$last/; s/^Vorname=.*/Vorname=$first/; /^DoAudioIntro/a PreTestSaveMode 2" \
        "$root/home/.config/orva/ORVA.ini"
    own -R "${uid[$ws]}:$group" "$root"
    chmod 700 "$root/runtime"
done
own -R "${uid[a]}" "$work/export"

start_display
start_program() { # start_program <ws>: the program of that workstation, in its bin folder
    local root=$work/$1
    # shellcheck disable=SC2046 # the operator's words
    (cd "$root/bin" && umask 022 && exec env HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
        XDG_DATA_HOME="$root/home/.local/share" XDG_RUNTIME_DIR="$root/runtime" \
        $(operator "$1") ./orva) >"$root/out.txt" 2>&1 &
}
start_program a
pid_a=$!
start_program b
pid_b=$!
declare -A pid=([a]=$pid_a [b]=$pid_b)

log_of() { echo "$work/$1/bin/log.txt"; }
count() { grep -c -- "$2" "$(log_of "$1")" 2>/dev/null || true; }
wait_count() { # wait_count <ws> <pattern> <at least> <seconds> <what is missing>
    for _ in $(seq $(($4 * 20))); do
        [ "$(count "$1" "$2")" -ge "$3" ] && return 0
        sleep 0.05
    done
    fail "$5 (workstation ${1^^})"
}
find_window() { # find_window <ws> <name pattern>: that program's visible window, if it has one
    xdotool search --all --onlyvisible --pid "${pid[$1]}" --name "$2" 2>/dev/null | head -n 1 | grep .
}
window() { # window <ws> <name pattern> <seconds> <what is missing>
    for _ in $(seq $(($3 * 50))); do
        find_window "$1" "$2" && return 0
        sleep 0.02
    done
    fail "$4 (workstation ${1^^})"
}
gone() { # gone <window> <seconds> <what stayed>
    for _ in $(seq $(($2 * 50))); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        [ -z "$(xdotool search --onlyvisible --name "" 2>/dev/null | grep -x "$1")" ] && return 0
        sleep 0.02
    done
    fail "$3"
}
visible() { xdotool search --all --onlyvisible --pid "${pid[$1]}" --name "" 2>/dev/null | wc -l; }
keys() { xdotool windowfocus --sync "$1" key --delay 40 "${@:2}"; }
answer() { # answer <ws> <name pattern> <key> <what is missing>: a message box, answered
    local box
    box=$(window "$1" "$2" 15 "$4")
    keys "$box" "$3"
    gone "$box" 10 "the box stayed open after $3 (workstation ${1^^})"
}
file_menu() { # file_menu <ws> <access key>: Datei, then that item
    local before
    before=$(visible "$1")
    keys "${main[$1]}" alt+d
    for _ in $(seq 250); do [ "$(visible "$1")" -gt "$before" ] && break; sleep 0.02; done
    [ "$(visible "$1")" -gt "$before" ] || fail "the menu Datei did not open (workstation ${1^^})"
    xdotool key "$2"
}
# Clicks at a point given in dialog units of a dialog `width`×`height` units large: without a
# window manager the window's size is its client size, so units scale to pixels directly.
click_at() { # click_at <window> <width> <height> <x> <y> [repeat] [pixels further down]
    local WIDTH HEIGHT X Y SCREEN WINDOW # shellcheck disable=SC2034 # all set by the eval
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --window "$1" $(($4 * WIDTH / $2)) $(($5 * HEIGHT / $3 + ${7:-0}))
    sleep 0.2
    xdotool click --repeat "${6:-1}" --delay 60 1
}
# The client database (394 × 209 units): the clients at 7, 7, their runs at 206, 22; the first
# row lies just below a list's header.
open_database() { # open_database <ws>: its window id
    file_menu "$1" f
    window "$1" "^Klientendaten$" 10 "the client database did not open"
}
first_client() { click_at "$1" 394 209 20 7 1 28; }
first_run() { click_at "$1" 394 209 216 22 "${2:-1}" 28; }
finish_run() { # finish_run <ws> <runs ended before>: the end, a warning about early onsets answered
    for _ in $(seq 1800); do
        [ "$(count "$1" '^END  : End Experiment$')" -gt "$2" ] && return 0
        if box=$(find_window "$1" "^ORVA Warnung$"); then
            keys "$box" Return
            gone "$box" 10 "the warning stayed open (workstation ${1^^})"
        fi
        sleep 0.05
    done
    fail "the run did not end (workstation ${1^^})"
}
abort_run() { # abort_run <ws>: F8 until the run ends (between syllables it is not yet taken)
    local before
    before=$(count "$1" '^BEGIN: End Experiment$')
    for _ in $(seq 10); do
        keys "${main[$1]}" F8
        for _ in $(seq 40); do
            [ "$(count "$1" '^BEGIN: End Experiment$')" -gt "$before" ] && return 0
            sleep 0.05
        done
    done
    fail "F8 did not end the run (workstation ${1^^})"
}
save_run() { # save_run <ws>: Datei → Speichern, the notice answered
    file_menu "$1" s
    answer "$1" "^ORVA Hinweis$" Return "no notice after saving"
}
snapshot() { cp "$1" "$work/snapshots/$2"; }
mkdir -p "$work/snapshots"

declare -A main
for ws in a b; do
    main[$ws]=$(window $ws "^ORVA 3.1.31$" 30 "the main window did not appear")
done
# Side by side on the 1280-pixel screen; each waits until its splash screen has gone.
xdotool windowsize "${main[a]}" 640 1000 windowmove "${main[a]}" 0 0
xdotool windowsize "${main[b]}" 640 1000 windowmove "${main[b]}" 640 0
for ws in a b; do
    for _ in $(seq 1000); do [ "$(visible $ws)" -eq 1 ] && break; sleep 0.02; done
    [ "$(visible $ws)" -eq 1 ] || fail "the splash screen stayed (workstation ${ws^^})"
done
wait_count a '^InitInstance READY' 1 10 "the program did not come up"
wait_count b '^InitInstance READY' 1 10 "the program did not come up"

# a. Both pre-tests at once, each of its own client, both saved.
keys "${main[a]}" F6
keys "${main[b]}" F6
wait_count a '^BEGIN: Start Experiment$' 1 10 "F6 started no pre-test"
wait_count b '^BEGIN: Start Experiment$' 1 10 "F6 started no pre-test"
finish_run a 0
finish_run b 0
"$screenshot" "$artefacts/two-workstations-pretests.png"
for ws in a b; do
    [ "$(count $ws '^   OnAudioInput: startVerification$')" -ge 12 ] \
        || fail "not every syllable was answered (workstation ${ws^^})"
done
snapshot "$data/Amsel-Anna.orl" a.orl
snapshot "$data/Berg-Bernd.orl" b.orl
lists_b=$(count b '^BEGIN: getProbandList$')
save_run a
run_a=$(ls "$data"/de_de/Amsel-Anna_*-VT12.orv 2>/dev/null) || fail "A wrote no run file"
snapshot "$run_a" run-a.orv
# b. B's client list follows without a restart.
wait_count b '^BEGIN: getProbandList$' $((lists_b + 1)) 15 "A's run did not reach the client list"
lists_a=$(count a '^BEGIN: getProbandList$')
save_run b
run_b=$(ls "$data"/de_de/Berg-Bernd_*-VT12.orv 2>/dev/null) || fail "B wrote no run file"
snapshot "$run_b" run-b.orv
wait_count a '^BEGIN: getProbandList$' $((lists_a + 1)) 15 "B's run did not reach the client list"
database=$(open_database b)
first_client "$database"
first_run "$database" 2
gone "$database" 10 "a double click on A's run did not close B's client database"
wait_count b "^   OFO 50: opened .*/Amsel-Anna_.*-VT12.orv$" 1 10 "B did not open A's run"
"$screenshot" "$artefacts/two-workstations-run-of-a-on-b.png"
echo "a, b: both pre-tests saved; A's run opened on B"

# c. The common client on both; both runs aborted after two syllables, A's first.
for ws in a b; do
    database=$(open_database $ws)
    first_client "$database"
    keys "$database" End Return
    gone "$database" 10 "choosing the common client did not close the client database"
    wait_count $ws 'UserLog: no history at .*/Gemeinsam-Gabi.orl$' 1 10 \
        "the common client was not taken over"
done
declare -A heard
for ws in a b; do heard[$ws]=$(count $ws '^   OnAudioInput: startVerification$'); done
keys "${main[a]}" F6
keys "${main[b]}" F6
for ws in a b; do
    wait_count $ws '^   OnAudioInput: startVerification$' $((heard[$ws] + 2)) 20 \
        "the common client's run heard no answers"
done
abort_run a
finish_run a 1
snapshot "$data/Gemeinsam-Gabi.orl" common-a.orl
abort_run b
# B ends second: the entry A saved meanwhile is kept, and B says so.
box=$(window b "^ORVA Hinweis$" 15 "no notice of the other workstation's entry")
"$screenshot" "$artefacts/two-workstations-client-elsewhere.png"
wait_count b 'Gemeinsam-Gabi.orl had 1 entries from another workstation; kept$' 1 5 \
    "the notice is not the one about entries kept"
keys "$box" Return
gone "$box" 10 "the notice stayed open"
finish_run b 1
snapshot "$data/Gemeinsam-Gabi.orl" common-b.orl
[ "$(count a 'entries from another workstation')" -eq 0 ] || fail "A, which saved first, was told of entries from elsewhere"
# Both save their run of the common client, begun in the same minute: one name, two files.
common_runs() { # the common client's run files but the one made by hand
    for file in "$data"/de_de/Gemeinsam-Gabi_*.orv; do
        [ -e "$file" ] && [ "${file##*/}" != Gemeinsam-Gabi_24-05-17_14-30-VT01.orv ] && echo "$file"
    done
    true
}
save_run a
run_common_a=$(common_runs)
[ "$(echo "$run_common_a" | grep -c .)" -eq 1 ] || fail "A saved no run of the common client"
snapshot "$run_common_a" run-common-a.orv
save_run b
run_common_b=$(common_runs | grep -vxF "$run_common_a" || true)
[ "$(echo "$run_common_b" | grep -c .)" -eq 1 ] || fail "B saved no run of its own beside A's: $(common_runs)"
snapshot "$run_common_b" run-common-b.orv
echo "   the common client's runs: ${run_common_a##*/}, ${run_common_b##*/}"
echo "c: the common client's runs on both; B told of A's entry"

# d. B asks whether to delete A's run; meanwhile A deletes it; B's Yes says it is gone.
database_b=$(open_database b)
first_client "$database_b"
first_run "$database_b"
click_at "$database_b" 394 209 268 174 # Löschen
question_b=$(window b "^Bestätigung$" 10 "no question before deleting")
database_a=$(open_database a)
first_client "$database_a"
first_run "$database_a"
lists_b=$(count b '^BEGIN: getProbandList$')
click_at "$database_a" 394 209 268 174
answer a "^Bestätigung$" Return "no question before deleting"
answer a "^ORVA Hinweis$" Return "no notice that the run was deleted"
[ ! -e "$run_a" ] || fail "A's run file is still there after A deleted it"
wait_count b '^BEGIN: getProbandList$' $((lists_b + 1)) 15 "A's deletion did not reach B's list"
keys "$question_b" Return
box=$(window b "^ORVA Hinweis$" 10 "no notice on B that the run was gone")
"$screenshot" "$artefacts/two-workstations-run-gone.png"
wait_count b "^   .*/Amsel-Anna_.*-VT12.orv was deleted meanwhile$" 1 5 "B did not find the run gone"
keys "$box" Return
gone "$box" 10 "the notice stayed open"
keys "$database_b" Escape
gone "$database_b" 10 "B's client database stayed open"
echo "d: a run deleted on A is reported gone on B"

# e. The export of the whole data folder from A's client database.
# Nothing is selected since A's client went with its run: the whole folder is exported.
click_at "$database_a" 394 209 268 195 # Exportieren …
chooser=$(window a "^Ordner für die exportierte Tabelle wählen$" 10 "no folder chooser for the export")
sleep 0.3 # its name field takes the focus once the dialog is shown
xdotool windowfocus --sync "$chooser" type --delay 20 "$work/export"
keys "$chooser" Return
answer a "^Bestätigung$" Return "no question before replacing the older export"
box=$(window a "^ORVA Hinweis$" 30 "no message at the end of the export")
"$screenshot" "$artefacts/two-workstations-export.png"
keys "$box" Return
gone "$box" 10 "the export's message stayed open"

# f. A deletes B's pre-test, recordings and all: an operator of the group may delete what
# another saved.
[ -d "${run_b%.orv}" ] || fail "B's pre-test has no recorded answers"
first_client "$database_a" # Berg
first_run "$database_a"
click_at "$database_a" 394 209 268 174 # Löschen
answer a "^Bestätigung$" Return "no question before deleting"
for _ in $(seq 500); do
    if find_window a "^ORVA Fehler$" >/dev/null; then
        "$screenshot" "$artefacts/two-workstations-not-deleted.png"
        fail "A could not delete B's run: $(grep 'ERROR' "$(log_of a)" | tail -n 1)"
    fi
    find_window a "^ORVA Hinweis$" >/dev/null && break
    sleep 0.02
done
answer a "^ORVA Hinweis$" Return "no notice that B's run was deleted"
[ ! -e "$run_b" ] && [ ! -e "${run_b%.orv}" ] || fail "B's run or its recordings are still there"
keys "$database_a" Escape
gone "$database_a" 10 "A's client database stayed open"
echo "f: B's run deleted on A with its recordings"

for ws in a b; do
    file_menu $ws b
    wait_for_exit "${pid[$ws]}" 30 || fail "the program ended with $? (workstation ${ws^^})"
done
pid_a='' pid_b=''

# The files as the two programs left them.
[ ! -e "$run_a" ] || fail "A's deleted run file is back"
cmp -s "$run_common_a" "$work/snapshots/run-common-a.orv" || fail "A's run of the common client changed"
cmp -s "$run_common_b" "$work/snapshots/run-common-b.orv" || fail "B's run of the common client changed"
# A history's entries and word counts as its program saved them at the run's end; the client's
# record above them is written again when the program leaves the client.
from_entries() { sed -n '/^\[ExpList\]/,$p' "$1"; }
cmp -s <(from_entries "$data/Berg-Bernd.orl") <(from_entries "$work/snapshots/b.orl") \
    || fail "B's client's history changed after its run"
cmp -s <(from_entries "$data/Amsel-Anna.orl") <(from_entries "$work/snapshots/a.orl") \
    || fail "A's client's history changed after its run"
entries() { sed -n '/^\[ExpList\]/,/^\[WordList\]/p' "$1" | grep -E '^\[ *[0-9]+\] ' | sed -E 's/^\[ *[0-9]+\] //'; }
for history in Amsel-Anna Berg-Bernd; do
    # type : start : duration : presented : ...; a pre-test is a test (0) of 12 presentations.
    [ "$(entries "$data/$history.orl" | awk -F' : ' '$1 == 0 && $4 == 12' | wc -l)" -eq 1 ] \
        || fail "$history.orl does not hold the one pre-test of 12 syllables"
done
# Every entry line either program wrote of the common client is in its history, byte for byte.
[ "$(entries "$data/Gemeinsam-Gabi.orl" | wc -l)" -eq 2 ] \
    || fail "the common client's history does not hold both runs: $(entries "$data/Gemeinsam-Gabi.orl")"
for written in common-a.orl common-b.orl; do
    while IFS= read -r line; do
        entries "$data/Gemeinsam-Gabi.orl" | grep -qxF -- "$line" \
            || fail "the entry \"$line\" of $written is not in the common client's history"
    done < <(entries "$work/snapshots/$written")
done
cmp -s <(from_entries "$data/Gemeinsam-Gabi.orl") <(from_entries "$work/snapshots/common-b.orl") \
    || fail "the common client's history changed after B saved it"
# Whatever either operator made there, the other may replace or delete: everything is the
# group's, and every folder group-writable (a file is replaced by a rename in its folder).
strays=$(find "$data" \( ! -group "$group" -o -type d ! -perm -g+rwx \) -printf '%M %u:%g %p\n')
[ -z "$strays" ] || fail "what another operator could not replace or delete: $strays"
echo "files: run files and histories as both programs wrote them"

# The export: the older table replaced, its sidecar written, the rows of B's run (as it was
# saved) its values.
[ -s "$work/export/trials_beh.json" ] || fail "the export wrote no sidecar"
grep -q '^client_last_name' "$work/export/trials_beh.tsv" || fail "the older table was not replaced"
cp "$work/export/trials_beh.tsv" "$artefacts/two-workstations-export.tsv"
relative=${run_b#"$data/"}
python3 - "$work/snapshots/run-b.orv" "$work/export/trials_beh.tsv" "$relative" <<'PY' \
    || fail "the exported rows of B's run are not those of its run file"
import csv, sys
run = {}
for line in open(sys.argv[1], encoding="utf-8-sig").read().splitlines():
    key, _, value = line.partition("=")
    run[key] = value
expected = [(str(k), run["Silbe%d" % k], run["Messung%d" % k]) for k in range(1, 13)]
rows = [r for r in csv.DictReader(open(sys.argv[2], encoding="utf-8"), delimiter="\t")
        if r["run_file"] == sys.argv[3]]
found = [(r["position"], r["syllable"], r["stored_value"]) for r in rows]
print("exported rows of %s: %d" % (sys.argv[3], len(rows)))
assert found == expected, (found, expected)
assert all(r["client_last_name"] == "Berg" and r["run_kind"] == "pretest" for r in rows)
PY
echo "e: the export through the client database"
for ws in a b; do cp "$(log_of $ws)" "$artefacts/two-workstations-$ws-log.txt"; done
echo "1 passed, 0 failed"
