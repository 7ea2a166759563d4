#!/usr/bin/env bash
# Makes the fuzz targets' seed corpora in DIR/<target>/ from small files that the peer
# tools (sox, lame, oggenc, ffmpeg) write. Only what is missing is made.
set -euo pipefail
out=$1
[ -f "$out/.complete" ] && exit 0
rm -rf "$out"
mkdir -p "$out"/{wav,mpeg,id3v1,id3v2,wma,ogg,inspect,handoff,settings,decode,decode_wma}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tone() { sox -n "$@" synth 0.05 sine 440 vol 0.5 2>/dev/null; }

# WAV in the encodings the audio layer decodes.
tone -r 44100 -c 2 -b 16 "$out/wav/pcm16.wav"
tone -r 22050 -c 1 -b 8 "$out/wav/pcm8.wav"
tone -r 48000 -c 2 -b 24 "$out/wav/pcm24.wav"
tone -r 44100 -c 1 -e floating-point -b 32 "$out/wav/float.wav"
tone -r 8000 -c 1 -e a-law "$out/wav/alaw.wav"
tone -r 8000 -c 1 -e u-law "$out/wav/ulaw.wav"
tone -r 8000 -c 1 -e ima-adpcm "$out/wav/ima.wav"
tone -r 8000 -c 1 -e ms-adpcm "$out/wav/msadpcm.wav"
tone -r 44100 -c 4 -b 16 "$out/wav/quad.wav"

# MPEG audio with both kinds of tag, constant and variable bitrate.
tone -r 44100 -c 2 -b 16 "$work/tone.wav"
lame --quiet -b 128 --tt Title --ta Artist --tl Album --ty 2003 --tc Comment --tg Rock \
  "$work/tone.wav" "$out/mpeg/cbr.mp3"
lame --quiet -V 4 --id3v2-only --tt Title --ta Artist "$work/tone.wav" "$out/mpeg/vbr.mp3"
lame --quiet -b 32 --resample 16 -m m --id3v1-only --tt Title "$work/tone.wav" "$out/mpeg/mpeg2.mp3"
cp "$out"/mpeg/*.mp3 "$out/id3v1/"
cp "$out"/mpeg/*.mp3 "$out/id3v2/"

# WMA and Ogg Vorbis with their attributes and comments.
ffmpeg -loglevel error -i "$work/tone.wav" -c:a wmav2 -b:a 64k -metadata title=Title \
  -metadata artist=Artist -metadata album=Album -metadata comment=Comment "$out/wma/tone.wma"
oggenc --quiet -q 2 -t Title -a Artist -l Album -G Rock -d 2003 -c COMMENT=Comment \
  -o "$out/ogg/tone.ogg" "$work/tone.wav"

cp "$out"/wav/* "$out"/mpeg/* "$out"/wma/* "$out"/ogg/* "$out/inspect/"
cp "$out"/wav/* "$out"/mpeg/* "$out"/ogg/* "$out/decode/"
cp "$out"/wma/* "$out/decode_wma/"

# Hand-off lists and settings records.
printf 'DestFormat=MP3\r\n/music/a song.wav\r\n/music/b.ogg\r\n' > "$out/handoff/crlf"
printf 'destformat=WAV\n/music/a.mp3\n' > "$out/handoff/lf"
printf 'DestFormat=NA\r/x.wma\r' > "$out/handoff/cr"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x80\x00\x00\x00\xcd\xcc\xcc\x3e' > "$out/settings/defaults"
printf '\x01\x07\x07\x07\x0a\x00\x00\x00\x40\x01\x00\x00\xc0\x00\x00\x00\x00\x00\x80\x3f' > "$out/settings/level10"
touch "$out/.complete"
