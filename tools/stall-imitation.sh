#!/usr/bin/env bash
# Imitates a shared host that holds its processes up now and then, for the sound tests: runs a
# command and, at random moments several times a minute, holds the sound servers and the parec
# recorders that the command started for 20 to 150 ms, all together (SIGSTOP, then SIGCONT, by
# their process ids), as the host holds a whole machine. Prints each hold and a count at the end;
# exits with the command's status. Nothing stays held: every held process is let go on any exit.
#   tools/stall-imitation.sh [--every MIN MAX] [--hold MIN MAX] -- COMMAND [ARG ...]
#   e.g. tools/stall-imitation.sh -- ctest --test-dir build -L sound -LE soak --output-on-failure
# --every: seconds between two holds (default 4 to 16); --hold: ms a hold lasts (default 20 150).
set -euo pipefail
every_min=4 every_max=16 hold_min=20 hold_max=150
while [ $# -gt 0 ]; do
    case $1 in
    --every) every_min=$2 every_max=$3; shift 3 ;;
    --hold) hold_min=$2 hold_max=$3; shift 3 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--every MIN MAX] [--hold MIN MAX] -- COMMAND [ARG ...]" >&2; exit 2; }

held=()
let_go() {
    [ ${#held[@]} -eq 0 ] || kill -CONT "${held[@]}" 2>/dev/null || true
    held=()
}
# The processes below `root` whose names are those of a sound server or a recorder.
sound_processes() {
    ps -e -o pid=,ppid=,comm= | awk -v root="$1" '
        { parent[$1] = $2; name[$1] = $3 }
        END {
            for (pid in parent) {
                if (name[pid] !~ /^(pulseaudio|pipewire|pipewire-pulse|wireplumber|parec)$/) continue
                for (p = parent[pid]; p > 1; p = parent[p]) if (p == root) { print pid; break }
            }
        }'
}

"$@" &
command_pid=$!
trap 'let_go; kill "$command_pid" 2>/dev/null || true' EXIT INT TERM
holds=0 held_ms=0
while kill -0 "$command_pid" 2>/dev/null; do
    pause=$((every_min * 1000 + RANDOM % ((every_max - every_min) * 1000 + 1)))
    for _ in $(seq $((pause / 100))); do
        kill -0 "$command_pid" 2>/dev/null || break
        sleep 0.1
    done
    mapfile -t held < <(sound_processes "$command_pid")
    [ ${#held[@]} -gt 0 ] || continue
    ms=$((hold_min + RANDOM % (hold_max - hold_min + 1)))
    count=${#held[@]}
    kill -STOP "${held[@]}" 2>/dev/null || true
    sleep "$(awk -v ms="$ms" 'BEGIN { print ms / 1000 }')"
    let_go
    holds=$((holds + 1)) held_ms=$((held_ms + ms))
    echo "stall-imitation: held $count sound processes for $ms ms" >&2
done
status=0
wait "$command_pid" || status=$?
trap - EXIT INT TERM
echo "stall-imitation: $holds holds, $held_ms ms in all; the command ended with $status" >&2
exit "$status"
