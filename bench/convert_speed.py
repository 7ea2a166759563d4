#!/usr/bin/env python3
"""Times mode "c" for each target over one source of each kind and prints how many times
faster than real time each conversion runs. Usage: bench/convert_speed.py [minutes]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BIN_DIR = os.environ.get("SONIVERT_BIN_DIR", os.path.join(os.path.dirname(__file__), "../build/bin"))
TARGETS = ["WAV", "MP3", "WMA", "OGG"]


def make_sources(work, seconds):
    """One source of each kind, named so that no result lands on another source."""
    wav = os.path.join(work, "src-wav.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", str(seconds),
                    "pinknoise", "vol", "0.3"], check=True)
    sources = {"WAV": wav}
    sources["MP3"] = os.path.join(work, "src-mp3.mp3")
    subprocess.run(["lame", "--quiet", wav, sources["MP3"]], check=True)
    sources["OGG"] = os.path.join(work, "src-ogg.ogg")
    subprocess.run(["oggenc", "-Q", wav, "-o", sources["OGG"]], check=True)
    sources["WMA"] = os.path.join(work, "src-wma.wma")
    subprocess.run(["ffmpeg", "-v", "error", "-i", wav, "-c:a", "wmav2", sources["WMA"]], check=True)
    return sources


def convert(program, target, source):
    with open(os.path.join(program, "fns"), "w") as f:
        f.write(f"DestFormat={target}\r\n{source}\r\n")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
    start = time.monotonic()
    subprocess.run([os.path.join(program, "sonivert"), "c"], env=env, check=True, capture_output=True)
    return time.monotonic() - start


def main():
    seconds = float(sys.argv[1]) * 60 if len(sys.argv) > 1 else 300
    with tempfile.TemporaryDirectory(prefix="sonivert-bench-") as work:
        program = os.path.join(work, "program")
        shutil.copytree(BIN_DIR, program)
        sources = make_sources(work, seconds)
        print(f"{seconds:g} s of 44.1 kHz stereo; figures are times faster than real time")
        print("source -> " + "  ".join(f"{t:>6}" for t in TARGETS))
        for kind, source in sources.items():
            row = []
            for target in TARGETS:
                if target == kind:
                    row.append(f"{'-':>6}")
                    continue
                row.append(f"{seconds / convert(program, target, source):6.0f}")
            print(f"{kind:>6} -> " + "  ".join(row))


if __name__ == "__main__":
    main()
