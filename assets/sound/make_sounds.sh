#!/usr/bin/env bash
# Synthesises every sound effect, voice announcement and music loop of the game with sox,
# espeak-ng and lame. Usage: make_sounds.sh <assets dir>
# Effects are short and clean; music loops are built from notes that each fade to silence, so the
# end of a loop joins its start without a click.
set -euo pipefail
out=${1:?assets dir}
mkdir -p "$out/Sounds/vocals" "$out/Musics"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
R="-r 44100"
# only failures are worth printing
export SOX_OPTS="-V1"

# ---- helpers
# fx NAME EFFECT-ARGS...: one effect from the null source, normalised, 16-bit mono WAV.
fx() {
    local name=$1
    shift
    sox $R -c 1 -n -b 16 "$out/Sounds/$name.wav" "$@" norm -3
}
# calc EXPR: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# mp3 SRC DST: encodes a WAV as MP3.
mp3() { lame --quiet -b 128 "$1" "$2"; }

# ---- sound effects (run in parallel)
effects() {
    fx BubblePop synth 0.09 sine 1100-260 fade q 0.002 0.09 0.06 : synth 0.01 pinknoise fade 0 0.01 0.01 vol 0.3 &
    fx BubbleSelect synth 0.14 sine 660 sine 990 remix - fade q 0.005 0.14 0.1 &
    fx BubbleSwoosh synth 0.55 pinknoise fade q 0.15 0.55 0.35 highpass 900 lowpass 5000 flanger 0 2 0 60 3 &
    fx BubbleCircular synth 0.8 sine 380-1400 tremolo 14 70 fade q 0.05 0.8 0.3 gain -8 reverb 30 &
    fx BubbleColorKiller synth 1.1 sine 260-1300 sine 390-1950 remix - tremolo 9 60 fade q 0.02 1.1 0.5 gain -8 reverb 50 &
    fx BubbleDrop synth 0.16 sine 420-160 fade q 0.003 0.16 0.12 vol 0.8 &
    fx BubbleUnlock synth 0.06 square 2400 fade 0 0.06 0.05 vol 0.3 : synth 0.35 pluck %15 pluck %22 remix - fade 0 0.35 0.2 &
    fx BubbleUpgrade synth 0.1 pluck %7 fade 0 0.1 0.03 : synth 0.1 pluck %11 fade 0 0.1 0.03 : \
        synth 0.1 pluck %14 fade 0 0.1 0.03 : synth 0.3 pluck %19 fade 0 0.3 0.2 gain -8 reverb 30 &
    fx Bomb synth 0.9 brownnoise synth 0.9 sine mix 55 fade q 0.005 0.9 0.8 lowpass 900 overdrive 8 &
    fx ButtonDown synth 0.06 sine 1250-750 fade q 0.002 0.06 0.04 &
    fx ButtonUp synth 0.06 sine 750-1250 fade q 0.002 0.06 0.04 &
    fx Coin synth 0.08 square %14 fade 0 0.08 0.01 vol 0.5 : synth 0.35 square %19 fade 0 0.35 0.3 vol 0.5 lowpass 6000 &
    fx LevelUp synth 0.12 pluck %3 fade 0 0.12 0.03 : synth 0.12 pluck %7 fade 0 0.12 0.03 : \
        synth 0.12 pluck %10 fade 0 0.12 0.03 : synth 0.5 pluck %15 pluck %10 remix - fade 0 0.5 0.35 gain -8 reverb 40 &
    fx LockedReject synth 0.28 square 140 square 147 remix - tremolo 22 80 fade q 0.01 0.28 0.1 lowpass 1800 vol 0.6 &
    fx LoseMessage synth 0.3 sine %-2 fade 0 0.3 0.05 : synth 0.3 sine %-4 fade 0 0.3 0.05 : \
        synth 0.3 sine %-5 fade 0 0.3 0.05 : synth 0.8 sine %-7 fade 0 0.8 0.6 tremolo 5 30 gain -8 reverb 40 &
    fx Pearl synth 0.9 sine %19 sine %26 remix - fade q 0.003 0.9 0.85 gain -8 reverb 40 &
    fx StageUp synth 0.9 sine 300-1200 fade q 0.2 0.9 0.4 : synth 0.8 pluck %3 pluck %7 pluck %10 remix - fade 0 0.8 0.6 gain -8 reverb 50 &
    fx StarCymbal synth 1.3 whitenoise vol 0.4 fade q 0.002 1.3 1.25 highpass 4500 gain -8 reverb 40 vol 0.6 &
    fx StarGame synth 0.08 sine %22 fade 0 0.08 0.03 : synth 0.08 sine %26 fade 0 0.08 0.03 : \
        synth 0.08 sine %29 fade 0 0.08 0.03 : synth 0.5 sine %34 fade 0 0.5 0.45 gain -8 reverb 50 &
    fx WinMessage synth 0.14 pluck %3 pluck %-9 remix - fade 0 0.14 0.03 : synth 0.14 pluck %7 fade 0 0.14 0.03 : \
        synth 0.14 pluck %10 fade 0 0.14 0.03 : synth 0.7 pluck %15 pluck %10 pluck %7 remix - fade 0 0.7 0.5 gain -8 reverb 40 &
    fx WindowInOut synth 0.35 pinknoise fade q 0.08 0.35 0.22 bandpass 1800 1.2q vol 0.8 &
    fx magic_bell_2 synth 1.6 sine %27 sine %31 sine %34 remix - fade q 0.003 1.6 1.55 tremolo 6 20 gain -8 reverb 60 &
    sox $R -c 1 -n "$work/wheel.wav" synth 0.045 square 1900 fade q 0.001 0.045 0.04 lowpass 5000 norm -3
    mp3 "$work/wheel.wav" "$out/Sounds/WheelTurn.mp3"
    wait
}

# ---- voice announcements: espeak-ng says the word, a little higher, with an echo
vocal() {
    local name=$1 text=$2 pitch=$3
    espeak-ng -v en-us+f3 -s 150 -p 70 -a 180 -w "$work/v_$name.raw.wav" "$text"
    sox "$work/v_$name.raw.wav" "$work/v_$name.plain.wav"
    sox "$work/v_$name.plain.wav" $R -c 1 "$work/v_$name.echo.wav" pitch "$pitch" pad 0 0.2 echo 0.8 0.7 60 0.25
    sox "$work/v_$name.echo.wav" "$work/v_$name.wav" fade q 0.01 -0 0.05 norm -1
    mp3 "$work/v_$name.wav" "$out/Sounds/vocals/vocal_$name.mp3"
}
vocals() {
    vocal a_o "Uh-oh!" 100 &
    vocal bubbleblast "Bubble blast!" 200 &
    vocal bubbly "Bubbly!" 300 &
    vocal marvelous "Marvelous!" 250 &
    vocal oh_no "Oh no!" 0 &
    vocal sensentional "Sensational!" 250 &
    vocal yoohoo "Yoo-hoo!" 300 &
    wait
}

# ---- music
# semitone offsets (from A4) of chord roots; chords are major (M) or minor (m)
root() {
    case $1 in
    C) echo -9 ;; D) echo -7 ;; E) echo -5 ;; F) echo -4 ;; G) echo -2 ;; A) echo 0 ;; B) echo 2 ;; Bb) echo 1 ;;
    esac
}
# bar SONG CHORD BEAT: one bar (4 beats) of bass, arpeggio and drums for a chord such as "Am" or "F".
bar() {
    local song=$1 chord=$2 beat=$3 kind=${4:-pluck}
    local file="$work/${song}_bar_$chord.wav"
    [[ -f $file ]] && return 0
    local name=${chord%m} minor=0
    [[ $chord == *m ]] && minor=1
    local r
    r=$(root "$name")
    local third=$((r + 4 - minor)) fifth=$((r + 7))
    local e8 q
    e8=$(calc "$beat / 2")
    q=$beat
    local bass=() arp=() drum=()
    local bassNotes=($((r - 24)) $((fifth - 24)) $((r - 12)) $((fifth - 24)))
    for i in 0 1 2 3; do
        bass+=("|sox $R -n -p synth $q pluck %${bassNotes[$i]} fade 0.005 $q 0.08 vol 0.9")
    done
    local arpNotes=($((r - 12)) $((third - 12)) $((fifth - 12)) $((third)) $((fifth)) $((third)) $((fifth - 12)) $((third - 12)))
    for i in 0 1 2 3 4 5 6 7; do
        arp+=("|sox $R -n -p synth $e8 $kind %${arpNotes[$i]} fade 0.005 $e8 0.05 vol 0.45")
    done
    for i in 0 1 2 3 4 5 6 7; do
        if ((i % 4 == 0)); then
            drum+=("|sox $R -n -p synth $e8 sine 130-45 fade 0.002 $e8 $(calc "$e8 - 0.01") vol 0.9")
        else
            drum+=("|sox $R -n -p synth $e8 whitenoise fade 0.001 $e8 $(calc "$e8 - 0.02") vol 0.12 highpass 7000")
        fi
    done
    sox "${bass[@]}" "$work/${song}_b_$chord.wav"
    sox "${arp[@]}" "$work/${song}_a_$chord.wav"
    sox "${drum[@]}" "$work/${song}_d_$chord.wav"
    sox -G -m -v 0.5 "$work/${song}_b_$chord.wav" -v 0.4 "$work/${song}_a_$chord.wav" -v 0.45 "$work/${song}_d_$chord.wav" "$file"
}
# melody SONG BEAT SEED CHORDS...: a lead line over the chords, from their tones and a seeded walk.
melody() {
    local song=$1 beat=$2 seed=$3
    shift 3
    RANDOM=$seed
    local notes=() e8
    e8=$(calc "$beat / 2")
    for chord in "$@"; do
        local name=${chord%m} minor=0
        [[ $chord == *m ]] && minor=1
        local r
        r=$(root "$name")
        local tones=($((r + 12)) $((r + 16 - minor)) $((r + 19)) $((r + 24)))
        # two rhythm patterns: quarter notes, or eighths with a held note
        if ((RANDOM % 2)); then
            for i in 0 1 2 3; do
                local n=${tones[$((RANDOM % 4))]}
                notes+=("|sox $R -n -p synth $beat sine %$n sine %$((n + 12)) remix - fade 0.01 $beat 0.12 vol 0.35")
            done
        else
            for i in 0 1 2 3 4 5; do
                local n=${tones[$((RANDOM % 4))]}
                local d=$e8
                ((i == 5)) && d=$(calc "$beat * 1.5")
                ((i == 4)) && d=$(calc "$beat * 0.5")
                notes+=("|sox $R -n -p synth $d sine %$n sine %$((n + 12)) remix - fade 0.01 $d 0.06 vol 0.35")
            done
            # the pattern above fills 4 beats: 4 eighths + one eighth + a dotted quarter
        fi
    done
    sox "${notes[@]}" "$work/${song}_melody.wav"
}
# song NAME BPM SEED KIND CHORDS...: bars over the chords plus the melody, mixed and encoded.
song() {
    local name=$1 bpm=$2 seed=$3 kind=$4
    shift 4
    local beat
    beat=$(calc "60 / $bpm")
    local bars=()
    for chord in "$@"; do
        bar "$name" "$chord" "$beat" "$kind"
        bars+=("$work/${name}_bar_$chord.wav")
    done
    sox "${bars[@]}" "$work/${name}_backing.wav"
    melody "$name" "$beat" "$seed" "$@"
    sox -G -m -v 0.7 "$work/${name}_backing.wav" -v 0.6 "$work/${name}_melody.wav" "$work/${name}.dry.wav" \
        chorus 0.7 0.9 55 0.4 0.25 2 -s
    # reverb over two copies, keeping the second: its start holds the tail of the first, so the
    # loop joins itself with the room sound intact
    local len
    len=$(soxi -D "$work/${name}.dry.wav")
    sox "$work/${name}.dry.wav" "$work/${name}.dry.wav" "$work/${name}.wav" gain -6 reverb 30 50 70 trim "$len" "$len" norm -2
    mp3 "$work/${name}.wav" "$out/Musics/$name.mp3"
}
music() {
    song main 112 11 pluck C Am F G C Am Dm G C Am F G F G C C &
    song GameMusic1 124 21 pluck F C Dm Bb F C Bb C F C Dm Bb F C Bb F &
    song GameMusic2 118 31 pluck Am F C G Am F C E Am F C G Am F E Am &
    song GameMusic3 128 41 pluck D G Bm A D G A D D G Bm A G A D D &
    song win 132 51 pluck C F G C C F G C Am F G C &
    song lose 84 61 sine Am Dm E Am Dm Am E Am &
    wait
}

effects &
vocals &
music &
wait
# every file must exist and be non-empty
for f in "$out"/Sounds/*.wav "$out"/Sounds/*.mp3 "$out"/Sounds/vocals/*.mp3 "$out"/Musics/*.mp3; do
    [[ -s $f ]] || { echo "sound generation failed: $f" >&2; exit 1; }
done
