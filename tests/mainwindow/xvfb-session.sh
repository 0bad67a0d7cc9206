# Shared by the tests that drive the real program under an Xvfb display of their own; sourced
# after `demo` and `artefacts` are set, it skips the test when there is no demo installation.
#   standard_session <log name>    `work`, a temporary folder removed at exit with the program and
#                                  Xvfb; `fail` keeps the program's log as <log name>
#   make_folders                   bin/ with the program, data/, the demo's recordings
#   make_installation              a copy of the demo installation in $work whose microphone and
#                                  headphones are WAV files, with a client "Testfall, Erika"
#   write_settings <file>          settings without the first-run dialogs, with that client
#   make_voice <folder>            <folder>/microphone.wav: the client's voice for two minutes
#   start_display [number]         Xvfb on a display it finds free itself, DISPLAY exported
#   wait_for_window <title> <s>    the id of the first visible window whose name matches
#   wait_for_exit <pid> <s>        the exit status of a process once it has ended; 124 (and the
#                                  process killed) when it has not after <s> seconds
#   start_watchdog <s>             ends the script after <s> seconds, cleaning up as on any exit:
#                                  shorter than ctest's timeout, which would kill it without that
mkdir -p "$artefacts"
[ -f "$demo/media/de_de/Silben81/ba.wav" ] || { echo "SKIP: no demo installation"; exit 0; }
xvfb_pid=
orva_pid=
watchdog_pid=

standard_session() {
    log_name=$1
    work=$(mktemp -d)
    trap 'cleanup' EXIT
    start_watchdog "${ORVA_WATCHDOG_SECONDS:-240}"
}
cleanup() {
    # The program writes its settings and removes its lock as it ends: its folder goes only
    # after it has gone (a removal racing with it fails and would fail the test).
    if [ -n "$orva_pid" ]; then
        kill "$orva_pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$orva_pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$orva_pid" 2>/dev/null || true
        wait "$orva_pid" 2>/dev/null || true
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    stop_watchdog
    rm -rf "$work" || true
}

start_watchdog() {
    local script=$$
    # Its output goes nowhere: ctest waits for every process that holds the test's output.
    (
        sleep "$1" &
        wait $!
        kill -TERM "$script"
    ) >/dev/null 2>&1 &
    watchdog_pid=$!
    # The seconds are put in now: when the trap runs, $1 is whatever function is running's.
    trap "echo 'FAIL: the test ran out of its $1 s'; exit 124" TERM
}
stop_watchdog() {
    [ -n "$watchdog_pid" ] || return 0
    pkill -P "$watchdog_pid" 2>/dev/null || true
    kill "$watchdog_pid" 2>/dev/null || true
    watchdog_pid=
}

wait_for_exit() {
    local pid=$1
    for _ in $(seq $(($2 * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return $?
        fi
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 124
}
fail() {
    echo "FAIL: $*"
    [ -f "$work/bin/log.txt" ] && cp "$work/bin/log.txt" "$artefacts/$log_name"
    exit 1
}

make_voice() { # a 120 ms burst of a 180 Hz buzz every 1.05 s
    sox -q -n -r 44100 -b 16 -c 1 "$1/burst.wav" synth 0.12 square 180 vol 0.5 fade t 0.005 0.12 0.02
    sox -q -n -r 44100 -b 16 -c 1 "$1/gap.wav" trim 0 0.93
    sox -q "$1/burst.wav" "$1/gap.wav" "$1/cycle.wav"
    sox -q "$1/cycle.wav" "$1/microphone.wav" repeat 114
}

make_folders() { # bin/ with the program, data/ per language, the demo's recordings
    mkdir -p "$work/bin" "$work/data"
    for code in de_de en_us en_uk es_es fr_fr pl_pl; do mkdir -p "$work/data/$code"; done
    ln -s "$demo/media" "$work/media"
    cp "$orva" "$work/bin/orva"
}

make_installation() {
    make_folders
    make_voice "$work"
    cat >"$work/bin/registry.ini" <<INI
[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norquell\\ORVA\\3.1]
root=$work
TrueUpdateDir=$work/update
language=de_de
AudioOutput=file:$work/headphones.wav
AudioInput=file:$work/microphone.wav
INI
    write_settings "$work/bin/ORVA.ini"
}

write_settings() { # a client with a name and a birthday, so that a run can be saved
    cat >"$1" <<INI
ORVA Version 3.1.31
ExpLanguage 0
Threshold -40
DoIntro 0
DoAudioIntro 0

Liste der Probanden
[Proband]
Name=Testfall
Vorname=Erika
Geburtstag=05.03.2011
INI
}

start_display() {
    # Xvfb picks a free display itself and writes its number once it listens, so that tests
    # side by side never race for one (the argument is kept for the scripts' calls).
    local display=
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        display=$(head -n 1 "$work/display")
        [ -n "$display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    export DISPLAY=:$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$work/runtime"
    unset WAYLAND_DISPLAY
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

wait_for_window() { # polls every 20 ms
    for _ in $(seq $(($2 * 50))); do
        xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 && return 0
        sleep 0.02
    done
    return 1
}

# open_first_run <title of the client database> <menu key> <command key> [screenshot]: the first
# client's first run opened from the database of the main window $main; with a screenshot path,
# the database is taken with the pointer on the run before the double click.
open_first_run() {
    xdotool windowfocus --sync "$main" key "$2"
    sleep 0.5
    xdotool key "$3"
    local database
    database=$(wait_for_window "^$1\$" 5) || fail "the client database did not open"
    eval "$(xdotool getwindowgeometry --shell "$database")"
    # The client's row (its list at 7, 7 dialog units), then the run's row (206, 22) twice.
    xdotool mousemove --window "$database" $((20 * WIDTH / 394)) $((7 * HEIGHT / 209 + 28))
    sleep 0.2
    xdotool click 1
    sleep 0.5
    xdotool mousemove --window "$database" $((226 * WIDTH / 394)) $((22 * HEIGHT / 209 + 28))
    sleep 0.2
    [ -z "${4:-}" ] || "$screenshot" "$4"
    xdotool click --repeat 2 --delay 60 1
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the double click on the run did not close the client database"
}
