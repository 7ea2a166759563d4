#!/usr/bin/env bash
# Wall time of sonivert-cli converting 20 WAV files of 30 s to MP3 with --jobs 1 and --jobs 2,
# against the lame command in a shell loop and two at a time with xargs -P2, on the same files:
# all at 128 kbit/s CBR with the encoder's quality 5, the program's "normal quality" (the lame
# command would otherwise use 3). Prints hyperfine's figures and the two ratios the command line
# aims at: --jobs 2 within 5 % of xargs -P2 lame, and below 0.55 x its own --jobs 1. Run it on an
# otherwise idle machine: with other work on the processors no second job can run in parallel.
# Usage: bench/cli-vs-lame.sh [BIN_DIR] [RUNS]
set -euo pipefail
bin=$(realpath "${1:-$(dirname "$0")/../build/bin}")
runs=${2:-3}
cli="$bin/sonivert-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/out"
for i in $(seq -w 1 20); do
  sox -n -r 44100 -c 2 -b 16 "$work/src/track$i.wav" synth 30 pinknoise vol 0.3
done
# The level 0 settings, so that no saved options change the figures.
export cli work
hyperfine --runs "$runs" --warmup 1 --prepare "rm -f $work/out/*" --export-json "$work/times.json" \
  -n "sonivert-cli --jobs 1" "$cli convert -q --to mp3 --level 0 --jobs 1 --out $work/out $work/src" \
  -n "sonivert-cli --jobs 2" "$cli convert -q --to mp3 --level 0 --jobs 2 --out $work/out $work/src" \
  -n "lame loop" "for f in $work/src/*.wav; do lame --quiet -b 128 -q 5 \"\$f\" $work/out/\$(basename \"\$f\" .wav).mp3; done" \
  -n "xargs -P2 lame" "ls $work/src/*.wav | xargs -P2 -I{} sh -c 'lame --quiet -b 128 -q 5 \"\$1\" $work/out/\$(basename \"\$1\" .wav).mp3' _ {}"
python3 - "$work/times.json" <<'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
j1, j2, x2 = times["sonivert-cli --jobs 1"], times["sonivert-cli --jobs 2"], times["xargs -P2 lame"]
print(f"\nmean wall time: " + ", ".join(f"{name} {t:.2f} s" for name, t in times.items()))
print(f"--jobs 2 / xargs -P2 lame = {j2 / x2:.3f}  (goal: at most 1.05)")
print(f"--jobs 2 / --jobs 1       = {j2 / j1:.3f}  (goal: below 0.55)")
PY
