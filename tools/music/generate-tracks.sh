#!/bin/bash
# Writes the nine bundled music tracks into the folder given as the first argument:
# each a progression of four three-note chords struck in its own rhythm and timbre,
# looped to 25 seconds, mono Ogg Vorbis at 16 kHz (small, and quick to make).
set -euo pipefail

out="$1"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# track FILE WAVE "BEAT LENGTHS" "CHORD" "CHORD" "CHORD" "CHORD"
# A chord is three note names ("C3 E3 G3"); every chord is struck once per beat length.
track() {
    local file="$1" wave="$2" beats="$3"
    shift 3
    local parts=() index=0
    for chord in "$@"; do
        read -r a b c <<<"$chord"
        for beat in $beats; do
            local part="$work/part-$index.wav"
            sox -n -r 16000 -c 3 "$part" synth "$beat" "$wave" "$a" "$wave" "$b" "$wave" "$c" \
                fade q 0.01 "$beat" 0.08 vol 0.5
            parts+=("$part")
            index=$((index + 1))
        done
    done
    sox "${parts[@]}" "$work/loop.wav"
    sox "$work/loop.wav" -c 1 -C 0 "$out/$file" repeat 30 trim 0 25 fade t 0 25 1.5
    rm -f "$work"/*.wav
}

track "morning-ledger.ogg"   pluck    "0.5 0.5 0.5 0.5"     "C3 E3 G3"   "A2 C3 E3"   "F2 A2 C3"   "G2 B2 D3"
track "quiet-margins.ogg"    sine     "1.0 0.5 0.5"         "D3 F3 A3"   "Bb2 D3 F3"  "G2 Bb2 D3"  "A2 C#3 E3"
track "first-principles.ogg" triangle "0.75 0.25 0.5 0.5"   "E3 G#3 B3"  "C#3 E3 G#3" "A2 C#3 E3"  "B2 D#3 F#3"
track "paper-lanterns.ogg"   pluck    "0.33 0.33 0.34 1.0"  "G3 B3 D4"   "E3 G3 B3"   "C3 E3 G3"   "D3 F#3 A3"
track "long-evenings.ogg"    sine     "2.0"                 "F3 A3 C4"   "D3 F3 A3"   "Bb2 D3 F3"  "C3 E3 G3"
track "tide-tables.ogg"      triangle "0.4 0.4 0.2"         "A2 C3 E3"   "F2 A2 C3"   "C3 E3 G3"   "G2 B2 D3"
track "index-cards.ogg"      square   "0.25 0.25 0.25 0.25" "C3 Eb3 G3"  "Ab2 C3 Eb3" "Bb2 D3 F3"  "G2 B2 D3"
track "slow-orbit.ogg"       sine     "1.5 0.5"             "Eb3 G3 Bb3" "C3 Eb3 G3"  "Ab2 C3 Eb3" "Bb2 D3 F3"
track "last-chapter.ogg"     pluck    "0.6 0.2 0.2"         "B2 D3 F#3"  "G2 B2 D3"   "D3 F#3 A3"  "A2 C#3 E3"
