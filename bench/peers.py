#!/usr/bin/env python3
"""The program against the peer tools at the same settings: each conversion of a batch of one
file (mode "c" of a copy of the program folder) timed with hyperfine beside its peer, in
alternating rounds, and printed as the ratio of the medians (program / peer, below 1 is
faster); then the start-up cost of a one-file batch and the peak memory of short and long
batches. Not a test: the figures depend on the machine and its load, which is printed.

Usage: bench/peers.py [--minutes 5] [--runs 6] [--rounds 2] [--memory-minutes 1,60]
                      [--instructions] [--only mp3-wav,ogg-wav,...]
"""
import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

BIN_DIR = os.environ.get("SONIVERT_BIN_DIR", os.path.join(os.path.dirname(__file__), "../build/bin"))

# The settings every program run uses, written as its "sv.cfg": CBR 128 kbit/s MP3, WMA at
# 128 kbit/s, Ogg Vorbis at quality 0.4; the peers get the same.
SETTINGS = struct.pack("<B3xiiif", 0, 0, 128, 128, 0.4)
LAME = ["lame", "--quiet", "-m", "s", "-b", "128", "-p", "-q", "5", "-t"]


def run(cmd, **kwargs):
    return subprocess.run(cmd, check=True, capture_output=True, **kwargs)


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


class Bench:
    def __init__(self, work, args):
        self.work = work
        self.args = args
        self.program = os.path.join(work, "program")
        shutil.copytree(BIN_DIR, self.program)
        with open(os.path.join(self.program, "sv.cfg"), "wb") as f:
            f.write(SETTINGS)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")

    def path(self, name):
        return os.path.join(self.work, name)

    def wav(self, name, seconds):
        out = self.path(name)
        run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", out, "synth", str(seconds),
             "pinknoise", "vol", "0.3"])
        return out

    def program_command(self, target, source):
        """A shell command that converts source into target with the program; its hand-off
        list is written by the prepare command hyperfine runs before each run."""
        fns = self.path(f"fns-{target}-{os.path.basename(source)}")
        with open(fns, "w") as f:
            f.write(f"DestFormat={target}\r\n{source}\r\n")
        prepare = f"cp {fns} {self.program}/fns"
        return prepare, f"{self.program}/sonivert c"

    def timed(self, name, prepare, program, peer):
        """Pooled run times of program and peer over alternating hyperfine rounds."""
        times = {"program": [], "peer": []}
        for _ in range(self.args.rounds):
            for label, command in (("program", program), ("peer", peer)):
                export = self.path("hyperfine.json")
                run(["hyperfine", "--style", "none", "--warmup", "1", "--runs", str(self.args.runs),
                     "--prepare", prepare, "--export-json", export, command], env=self.env)
                with open(export) as f:
                    times[label] += json.load(f)["results"][0]["times"]
        return statistics.median(times["program"]), statistics.median(times["peer"])

    def instructions(self, prepare, command):
        """Instructions of one run (every process it starts), counted by valgrind's callgrind:
        slow, but the same figure whatever else the machine does."""
        subprocess.run(prepare, shell=True, check=True)
        result = subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                                 "--callgrind-out-file=/dev/null", "sh", "-c", command],
                                capture_output=True, text=True, env=self.env)
        counts = [int(line.split(":")[1].strip()) for line in result.stderr.splitlines()
                  if "Collected :" in line]
        return sum(counts) or None

    def peak_memory_kib(self, prepare, command):
        subprocess.run(prepare, shell=True, check=True)
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", command], capture_output=True,
                                text=True, env=self.env, check=True)
        return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=5, help="length of the timed sources")
    parser.add_argument("--runs", type=int, default=6, help="runs of each command per round")
    parser.add_argument("--rounds", type=int, default=2, help="alternating rounds of program and peer")
    parser.add_argument("--memory-minutes", default="1,60", help="lengths of the memory batches")
    parser.add_argument("--instructions", action="store_true", help="also count instructions (valgrind)")
    parser.add_argument("--only", default="", help="comma-separated pairs, e.g. mp3-wav,wav-ogg")
    args = parser.parse_args()
    only = set(filter(None, args.only.split(",")))

    with tempfile.TemporaryDirectory(prefix="sonivert-peers-") as work:
        bench = Bench(work, args)
        seconds = args.minutes * 60
        print(f"sources: {seconds:g} s of 44.1 kHz stereo pink noise; load {load()} at the start")
        wav = bench.wav("wavsrc.wav", seconds)
        mp3, ogg, wma = bench.path("mp3src.mp3"), bench.path("oggsrc.ogg"), bench.path("wmasrc.wma")
        run(["lame", "--quiet", wav, mp3])
        run(["oggenc", "-Q", "-q", "4", wav, "-o", ogg])
        run(["ffmpeg", "-v", "error", "-i", wav, "-c:a", "wmav2", "-b:a", "128k", wma])

        pairs = [
            ("mp3-wav", "WAV", mp3, f"mpg123 -q -w {bench.path('peer.wav')} {mp3}"),
            ("ogg-wav", "WAV", ogg, f"oggdec -Q -o {bench.path('peer.wav')} {ogg}"),
            ("wma-wav", "WAV", wma, f"ffmpeg -v error -y -i {wma} {bench.path('peer.wav')}"),
            ("wav-mp3", "MP3", wav, " ".join(LAME + [wav, bench.path("peer.mp3")])),
            ("wav-ogg", "OGG", wav, f"oggenc -Q -q 4 {wav} -o {bench.path('peer.ogg')}"),
            ("wav-wma", "WMA", wav,
             f"ffmpeg -v error -y -i {wav} -c:a wmav2 -b:a 128k {bench.path('peer.wma')}"),
        ]
        print(f"{'conversion':<10} {'program s':>10} {'peer s':>8} {'ratio':>6}  {'peer':<7}"
              + ("   instr. ratio" if args.instructions else ""))
        for name, target, source, peer in pairs:
            if only and name not in only:
                continue
            prepare, program = bench.program_command(target, source)
            mine, theirs = bench.timed(name, prepare, program, peer)
            line = f"{name:<10} {mine:10.3f} {theirs:8.3f} {mine / theirs:6.2f}  {peer.split()[0]:<7}"
            if args.instructions:
                a, b = bench.instructions(prepare, program), bench.instructions(prepare, peer)
                line += f"   {a / b:6.2f}" if a and b else "   (valgrind could not count)"
            print(line + f"   (load {load()})", flush=True)

        if not only or "startup" in only:
            short = bench.wav("short.wav", 1)
            prepare, program = bench.program_command("MP3", short)
            mine, theirs = bench.timed("startup", prepare, program,
                                       " ".join(LAME + [short, bench.path("peer-short.mp3")]))
            print(f"start-up: a one-file batch of a 1-second WAV to MP3 takes {mine:.3f} s "
                  f"(lame alone {theirs:.3f} s)   (load {load()})", flush=True)

        for minutes in filter(None, args.memory_minutes.split(",")):
            if only and "memory" not in only:
                break
            source = bench.wav(f"memory-{minutes}.wav", float(minutes) * 60)
            prepare, program = bench.program_command("MP3", source)
            peak = bench.peak_memory_kib(prepare, program)
            print(f"peak memory of a {minutes}-minute WAV to MP3 batch: {peak / 1024:.1f} MiB", flush=True)
            os.remove(source)


if __name__ == "__main__":
    sys.exit(main())
