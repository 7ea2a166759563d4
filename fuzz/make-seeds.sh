#!/usr/bin/env bash
# Makes the fuzz targets' seed corpora in DIR/<target>/ from small files that the peer
# tools (sox, lame, oggenc, ffmpeg) write. Only what is missing is made.
set -euo pipefail
out=$1
[ -f "$out/.complete" ] && exit 0
rm -rf "$out"
mkdir -p "$out"/{wav,mpeg,id3v1,id3v2,wma,ogg,inspect,handoff,settings,history,classroot,cdimage,decode,decode_wma}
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

# Folder histories: one whole record, and one cut short.
python3 - "$out/history" <<'PY'
import struct, sys
slots = [b"/home/user/Music", "/tmp/Müsik".encode(), b"", b"/srv/a b", b"x" * 255]
record = struct.pack("<ii", 2, 2) + b"".join(bytes([len(s)]) + s.ljust(255, b"\0") for s in slots)
open(sys.argv[1] + "/whole", "wb").write(record)
open(sys.argv[1] + "/short", "wb").write(record[:700])
PY

# Class-root stores as the registration writes them.
cat > "$out/classroot/store" <<'TXT'
; class root
[.mp3]
@="audio/mpeg"
[audio/mpeg\shellex\ContextMenuHandlers\Sonivert]
@="{6F1E93B2-4C07-4A5D-B8E1-27D0C5A9F314}"
"Count"=dword:0000002a
"Data"=hex:01,ff
"Text"="a \"quoted\"\n line\\"
TXT

# CD images over the fuzzer's disc.bin (40 sectors): audio, mixed and gapped cue sheets and a
# table of contents.
printf 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n    INDEX 01 00:00:15\n' > "$out/cdimage/audio.cue"
printf 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:30\n' > "$out/cdimage/mixed.cue"
printf 'CD_DA\nTRACK AUDIO\nFILE "disc.bin" 0 00:00:20\nTRACK AUDIO\nFILE "disc.bin" 00:00:20 00:00:20\n' > "$out/cdimage/disc.toc"
touch "$out/.complete"
