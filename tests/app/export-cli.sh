#!/usr/bin/env bash
# The command-line export on a machine without a display: with no DISPLAY, no WAYLAND_DISPLAY and
# the X11 platform forced, a program that made a widget application would abort; the export must
# not. It writes the table and its sidecar, names a damaged run file and exits with 3, selects by
# client and date, and refuses bad arguments with 2.
#   export-cli.sh <orva> <records test data folder>
set -euo pipefail
orva=$1 fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/data/de_de" "$work/data/fr_fr" "$work/home"
cp "$fixtures/pretest-example.orv" "$work/data/de_de/Meier-Anna_19-02-14_09-30-VT12.orv"
cp "$fixtures/malformed/truncated-run.orv" "$work/data/de_de/Meier-Anna_19-02-15_10-00-VT12.orv"
sed 's/Vorname=Anna/Vorname=Ben/; s/14.02.2019/01.06.2023/' "$fixtures/pretest-example.orv" \
    >"$work/data/de_de/Meier-Ben_23-06-01_09-30-VT12.orv"

# export_run <expected exit code> <arguments...>: the export, headless, in a scratch home.
export_run() {
    local expected=$1 status=0
    shift
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        timeout 60 "$orva" "$@" >"$work/out.txt" 2>"$work/err.txt") || status=$?
    [ "$status" = "$expected" ] || {
        cat "$work/out.txt" "$work/err.txt" >&2
        fail "orva $* exited with $status, not $expected"
    }
}

export_run 3 --export "$work/table" --data "$work/data"
table=$work/table/trials_beh.tsv
[ -s "$table" ] && [ -s "$work/table/trials_beh.json" ] || fail "no table or sidecar"
grep -q 'Meier-Anna_19-02-15_10-00-VT12.orv' "$work/err.txt" || fail "the damaged run is not named"
[ "$(wc -l <"$table")" = 25 ] || fail "$(wc -l <"$table") lines, not a header and 2 x 12 rows"
head -1 "$table" | grep -q $'^client_last_name\tclient_first_name' || fail "header: $(head -1 "$table")"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["UnreadableRunFiles"]==["de_de/Meier-Anna_19-02-15_10-00-VT12.orv"], d["UnreadableRunFiles"]' \
    "$work/table/trials_beh.json" || fail "sidecar does not name the damaged run"
cat "$work/out.txt"

export_run 3 --export "$work/anna" --data "$work/data" --client Meier-Anna
[ "$(wc -l <"$work/anna/trials_beh.tsv")" = 13 ] || fail "--client Meier-Anna"
export_run 3 --export "$work/since" --data "$work/data" --since 2020-01-01
cut -f2 "$work/since/trials_beh.tsv" | sort -u | grep -qx Anna && fail "--since kept a 2019 run"
export_run 0 --export "$work/one" --run "$work/data/de_de/Meier-Anna_19-02-14_09-30-VT12.orv"
[ "$(wc -l <"$work/one/trials_beh.tsv")" = 13 ] || fail "--run"
export_run 2 --export "$work/bad" --data "$work/data" --since 14.02.2019
export_run 2 --export
export_run 1 --export "$work/none" --data "$work/missing"
echo "PASS: command-line export without a display"
