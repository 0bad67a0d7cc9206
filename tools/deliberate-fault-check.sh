#!/usr/bin/env bash
# Checks that the sound tests catch a deliberate fault of the program: applies one patch of
# tools/deliberate-faults/ to the source tree, builds the sound tests in the build folder, runs
# them (with --stalls under tools/stall-imitation.sh), prints which tests failed, and takes the
# patch back and rebuilds on any exit. A fault that no test catches exits 1.
#   tools/deliberate-fault-check.sh PATCH [--stalls] [ctest -R regex]
#   e.g. tools/deliberate-fault-check.sh tools/deliberate-faults/clock-2ms-off.patch --stalls \
#            'audio.(PulseReference|PulseSoundFault)'
# The faults:
#   flags-dropped.patch   the PulseAudio backend never reports an underrun, an overflow, a stall,
#                         a re-anchored or unsettled clock: no measurement is ever flagged
#   clock-2ms-off.patch   the capture's clock 2 ms late: every reaction time 2 ms too long
# Environment: ORVA_BUILD_DIR (default build).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVA_BUILD_DIR:-$here/build}
patch=$(realpath "${1:?usage: $0 PATCH [--stalls] [regex]}")
shift
stalls=0
if [ "${1:-}" = --stalls ]; then
    stalls=1
    shift
fi
regex=${1:-}
cd "$here"
git apply --check "$patch" || { echo "deliberate-fault-check: $patch does not apply" >&2; exit 2; }
sound_targets() {
    ctest --test-dir "$build" -N -L sound | sed -n 's/.*Test *#[0-9]*: audio\.\(.*\)$/test_audio_\1/p'
}
restore() {
    git apply -R "$patch"
    cmake --build "$build" --target $(sound_targets) >/dev/null
}
git apply "$patch"
trap restore EXIT
cmake --build "$build" --target $(sound_targets) >/dev/null
run=(ctest --test-dir "$build" -L sound -LE soak --output-on-failure)
[ -n "$regex" ] && run+=(-R "$regex")
[ "$stalls" = 1 ] && run=("$here/tools/stall-imitation.sh" -- "${run[@]}")
status=0
"${run[@]}" >"$build/deliberate-fault.log" 2>&1 || status=$?
grep -E '^ *[0-9]+/[0-9]+ Test' "$build/deliberate-fault.log" || true
grep -E 'stall-imitation: [0-9]+ holds' "$build/deliberate-fault.log" || true
if [ "$status" -eq 0 ]; then
    echo "deliberate-fault-check: $(basename "$patch"): no test failed (log: $build/deliberate-fault.log)"
    exit 1
fi
echo "deliberate-fault-check: $(basename "$patch") caught by:" \
    $(grep -E '^ *[0-9]+/[0-9]+ Test.*\*\*\*Failed|Failed +[0-9.]+ sec' "$build/deliberate-fault.log" \
        | sed 's/.*: \(audio\.[A-Za-z]*\).*/\1/' | sort -u)
