#!/usr/bin/env bash
# Installs what ORVA needs from Debian's packages, builds it and then
#   run        starts the program on a demo installation
#   test       runs every test: ctest on the build, the core tests under AddressSanitizer +
#              UBSan, the formatting check and the fuzz targets for a bounded time
#   sanitize   builds the core with AddressSanitizer + UBSan and runs the core tests
#   format     checks the formatting of every tracked source file
#   package    builds the Debian package (build/orva_*.deb) with cpack
# Idempotent: packages already installed are not fetched again, builds are incremental.
# Quiet on success: details of a failing step are printed from its log.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-}
build=${ORVA_BUILD_DIR:-$here/build}
logs=$build/setup-logs
jobs=$(nproc)

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev qt6-svg-dev libpulse-dev pulseaudio
          pulseaudio-utils libpipewire-0.3-dev pipewire pipewire-bin wireplumber pipewire-pulse dbus xvfb xauth clang-format-14 clang libclang-rt-14-dev espeak-ng sox xdotool
          librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream adduser passwd
          qt6-qpa-plugins poppler-utils fonts-liberation2 libsndfile1-dev libfftw3-dev bindfs fuse3
          python3)

say() { printf 'orva: %s\n' "$*"; }
fail() {
    say "$1 failed; the end of $2:" >&2
    tail -n 60 "$2" >&2
    exit 1
}
step() { # step <label> <log> <command...>
    local label=$1 log=$2
    shift 2
    "$@" >"$log" 2>&1 || fail "$label" "$log"
}

install_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local log=/tmp/orva-apt.log
    local sudo=
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    step "apt-get update" "$log" $sudo apt-get update -qq
    step "apt-get install" "$log" $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The program's tree: optimised as it ships, warnings as errors, without debug information
# (less to compile and link; configure a tree of your own to debug).
main_options=(-DORVA_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")

configure_and_build() { # configure_and_build <dir> <cmake options...>
    local dir=$1
    shift
    mkdir -p "$dir/setup-logs"
    if [ ! -f "$dir/build.ninja" ]; then
        step "configure" "$dir/setup-logs/configure.log" \
            cmake -S "$here" -B "$dir" -G Ninja "$@"
    fi
    say "building in $dir"
    step "build" "$dir/setup-logs/build.log" cmake --build "$dir" -j "$jobs"
}

case "$mode" in
run)
    install_packages
    configure_and_build "$build" "${main_options[@]}"
    say "making the demo installation in $build/demo"
    step "demo installation" "$logs/demo.log" "$here/tools/make-demo-installation.sh" \
        "$build/tools/demo/orva_material_listing" "$build/demo"
    install -m 755 "$build/src/app/orva" "$build/demo/bin/orva"
    say "starting ORVA"
    cd "$build/demo/bin"
    exec ./orva
    ;;
test)
    install_packages
    configure_and_build "$build" "${main_options[@]}"
    cd "$build"
    # The demo installation first, once: both runs below play from it.
    ctest --output-on-failure -R '^demo\.installation$' >"$logs/demo-tests.log" 2>&1 \
        || fail "the demo installation" "$logs/demo-tests.log"
    # The sound tests wait on real time and leave the processors idle; they run one at a time
    # beside everything else, which runs at the lowest priority so that it holds them up no more
    # than a busy host would (they tell a held-up host from a fault of the program). A sound test
    # that fails is run once more, both attempts stay in the output, and those that passed only
    # then are named. Soaks (label soak) are long and run by their scripts, not here.
    sound_log=$logs/sound-tests.log
    sound_report=$logs/sound-report.txt
    rm -f "$sound_report"
    ORVA_SOUND_REPORT=$sound_report ctest --output-on-failure -L sound -LE soak -FS demo \
        >"$sound_log" 2>&1 &
    sound_pid=$!
    # Every other test too: most of them wait on windows and timers, and leave the processors to
    # the builds below.
    other_log=$logs/other-tests.log
    nice -n 19 ctest --output-on-failure -j "$jobs" -LE 'sound|soak' -FS demo >"$other_log" 2>&1 &
    other_pid=$!
    trap 'kill "$sound_pid" "$other_pid" 2>/dev/null || true' EXIT
    status=0
    beside() { # beside <label> <log> <command...>: at the lowest priority, its log shown
        local label=$1 log=$2 begin=$SECONDS
        shift 2
        if nice -n 19 "$@" >"$log" 2>&1; then
            say "$label passed ($((SECONDS - begin)) s)"
        else
            status=1
            say "$label FAILED ($((SECONDS - begin)) s); the end of $log:"
            tail -n 80 "$log"
        fi
    }
    beside "the core tests under AddressSanitizer and UBSan" "$logs/sanitize.log" \
        "$here/tools/setup.sh" sanitize
    beside "the formatting check" "$logs/format.log" "$here/tools/setup.sh" format
    # The fuzz targets for a bounded time each (their corpora and regressions first): a check
    # per commit; the long runs are the fuzz scripts' own.
    beside "fuzzing the text readers" "$logs/fuzz-records.log" sh -c "
        '$here/tools/fuzz-records.sh' 20 RunFileFuzz UserLogFuzz &&
        '$here/tools/fuzz-records.sh' 10 SettingsFuzz InstallationValuesFuzz OwnListsFuzz \
            StringTableFuzz"
    beside "fuzzing the WAV reader" "$logs/fuzz-wave.log" "$here/tools/fuzz-wave.sh" 20
    other_status=0
    wait "$other_pid" || other_status=$?
    [ "$other_status" -eq 0 ] || status=1
    cat "$other_log"
    sound_status=0
    wait "$sound_pid" || sound_status=$?
    trap - EXIT
    cat "$sound_log"
    # What every sound test saw of the host: its measurements and flags against the disruptions
    # that the recordings outside the program saw.
    say "the sound tests against their references:"
    sed 's/^/  /' "$sound_report" 2>/dev/null || true
    if [ "$sound_status" -ne 0 ]; then
        failed=$(sed -n '/(Skipped)$/d; s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*)$/\1/p' "$sound_log" \
            | paste -sd'|')
        say "sound tests that failed at their first attempt, run once more: ${failed//|/ }"
        again_log=$logs/sound-tests-again.log
        rm -f "$again_log"
        if [ -n "$failed" ] && ctest --output-on-failure -R "^($failed)\$" -FS demo >"$again_log" 2>&1; then
            say "passed only at their second attempt: ${failed//|/ }"
        else
            status=1
        fi
        cat "$again_log"
    fi
    # One closing line over both runs: a test counts once, by its last attempt.
    counts() { # counts <ctest log>: "<tests run> <failed> <skipped>"
        local total bad skip
        total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1)
        bad=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$1" | tail -n 1)
        skip=$(grep -c '(Skipped)$' "$1" || true)
        echo "${total:-0} ${bad:-0} ${skip:-0}"
    }
    passed=0 failed_count=0 skipped=0
    for log in "$other_log" "$sound_log"; do
        read -r total bad skip < <(counts "$log")
        passed=$((passed + total - bad - skip))
        failed_count=$((failed_count + bad))
        skipped=$((skipped + skip))
    done
    if [ -n "${again_log:-}" ] && [ -f "$again_log" ]; then
        # A sound test that failed once counts by its second attempt.
        read -r total bad skip < <(counts "$again_log")
        passed=$((passed + total - bad - skip))
        failed_count=$((failed_count - total + bad))
        skipped=$((skipped + skip))
    fi
    [ "$status" -eq 0 ] || [ "$failed_count" -gt 0 ] || failed_count=1 # a step beside failed
    say "set-up, build and tests took $SECONDS s"
    echo "tests: $passed passed, $failed_count failed, $skipped skipped"
    exit "$status"
    ;;
sanitize)
    install_packages
    # The demo installation is the main tree's: made once, it serves both.
    # Line tables are all the sanitizers' reports need (-g1).
    configure_and_build "$build-sanitize" -DORVA_WERROR=ON -DORVA_SANITIZE=ON \
        -DORVA_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" \
        -DORVA_DEMO_DIR="$build/demo"
    cd "$build-sanitize"
    ctest --output-on-failure -j "$jobs" -L core
    ;;
package)
    install_packages
    configure_and_build "$build" "${main_options[@]}"
    cd "$build"
    step "cpack" "$logs/cpack.log" cpack -G DEB
    say "the package: $(ls "$build"/orva_*.deb)"
    ;;
format)
    install_packages
    cd "$here"
    git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format-14 --dry-run --Werror
    say "formatting is clean"
    ;;
*)
    echo "usage: $0 run|test|sanitize|format|package" >&2
    exit 2
    ;;
esac
