#!/usr/bin/env bash
# Benchmark: the command-line export of many run files, and the time it takes.
#   tools/bench-export.sh [run files, default 10000] [clients, default 1000]
# Writes the run files (pre-tests, main tests and trainings) with the client list benchmark into
# a temporary data folder, then runs "orva --export" on it three times without a display and
# prints the times and the size of the table. Figures only; nothing is judged.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVA_BUILD_DIR:-$here/build}
files=${1:-10000}
clients=${2:-1000}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DORVA_WERROR=ON >/dev/null
fi
cmake --build "$build" --target orva_client_list_benchmark orva >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/bench/orva_client_list_benchmark" "$files" "$clients" "$work" | head -1
for round in 1 2 3; do
    start=$(date +%s.%N)
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" \
        "$build/src/app/orva" --export "$work/export" --data "$work/data") >/dev/null
    end=$(date +%s.%N)
    printf 'round %d: exported %d run files in %.2f s\n' "$round" "$files" \
        "$(echo "$end - $start" | bc -l)"
done
printf 'table: %d rows, %d bytes; sidecar %d bytes\n' \
    "$(($(wc -l <"$work/export/trials_beh.tsv") - 1))" "$(stat -c %s "$work/export/trials_beh.tsv")" \
    "$(stat -c %s "$work/export/trials_beh.json")"
