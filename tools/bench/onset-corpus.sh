#!/usr/bin/env bash
# Renders the clean syllables of the onset benchmark: the six syllables of each language spoken
# by espeak-ng in three voices, 44,100 Hz 16-bit mono, peak at -1 dBFS, untrimmed (the benchmark
# finds each one's true onset itself):
#   onset-corpus.sh <folder>      makes <folder>/<language>_<voice>_<syllable>.wav where missing
# Then: orva_onset_bench <folder>
set -euo pipefail

folder=${1:?usage: $0 <folder>}
mkdir -p "$folder"
for tool in espeak-ng sox; do
    command -v "$tool" >/dev/null || { echo "onset-corpus: $tool is missing" >&2; exit 1; }
done

for language in de_de:de en_us:en-us en_uk:en-gb es_es:es fr_fr:fr-fr pl_pl:pl; do
    code=${language%%:*}
    voice=${language#*:}
    for variant in m1 f2 m3; do
        for syllable in ba da ga ka pa ta; do
            target="$folder/${code}_${variant}_${syllable}.wav"
            [ -s "$target" ] && continue
            espeak-ng -v "$voice+$variant" --stdout -- "$syllable" \
                | sox -q -t wav - -r 44100 -b 16 -c 1 "$target.partial.wav" norm -1
            mv "$target.partial.wav" "$target"
        done
    done
done
echo "onset-corpus: $(ls "$folder"/*.wav | wc -l) syllables in $folder"
