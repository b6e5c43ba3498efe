#!/usr/bin/env bash
# main-sounds.sh FOLDER: synthesises the sample book's sounds with sox, 44100 Hz 16-bit stereo:
# effect.wav, a short plucked chord, and music.wav, eight seconds of a plucked tune over a soft
# pad, four times as long as a stream buffer. sox runs repeatably (-R): its noise and dither take
# a fixed seed, so every run writes the same bytes, as the release archive needs.
set -euo pipefail
folder=$1
mkdir -p "$folder"
cd "$folder"
format=(-r 44100 -c 2 -b 16)

sox -R -n "${format[@]}" effect.wav synth 0.4 pluck E5 pluck B5 fade 0 0.4 0.15 gain -6

notes=(C4 E4 G4 C5 A3 C4 E4 A4 F3 A3 C4 F4 G3 B3 D4 G4 C4 E4 G4 C5 A3 C4 E4 A4 F3 A3 C4 F4 G3 B3 D4 G4)
parts=()
for i in "${!notes[@]}"; do
    sox -R -n "${format[@]}" "note$i.wav" synth 0.25 pluck "${notes[$i]}" gain -8
    parts+=("note$i.wav")
done
sox -R "${parts[@]}" melody.wav
sox -R -n "${format[@]}" pad.wav synth 8 sine 130.81 sine 196 tremolo 0.5 40 gain -22
sox -R -m melody.wav pad.wav music.wav trim 0 8
rm -f note*.wav melody.wav pad.wav
