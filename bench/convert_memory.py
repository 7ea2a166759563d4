#!/usr/bin/env python3
"""Converts a long WAV (default one hour, 44.1 kHz stereo 16-bit) to WAV in mode "c" and
prints the time taken and the program's peak memory. Usage: bench/convert_memory.py [minutes]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BIN_DIR = os.environ.get("SONIVERT_BIN_DIR", os.path.join(os.path.dirname(__file__), "../build/bin"))


def main():
    minutes = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    with tempfile.TemporaryDirectory(prefix="sonivert-bench-") as work:
        program = os.path.join(work, "program")
        shutil.copytree(BIN_DIR, program)
        # The source carries an .mp3 name so that its WAV result lands beside it.
        source = os.path.join(work, "long.mp3")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav", source,
                        "synth", str(minutes * 60), "sine", "440"], check=True)
        with open(os.path.join(program, "fns"), "w") as f:
            f.write(f"DestFormat=WAV\r\n{source}\r\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        start = time.monotonic()
        child = subprocess.Popen([os.path.join(program, "sonivert"), "c"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.monotonic() - start
        if status != 0:
            sys.exit(f"the program failed with status {status}")
        peak_kib = usage.ru_maxrss
        size_mib = os.path.getsize(os.path.join(work, "long.wav")) / 2**20
        print(f"source: {minutes:g} min, {size_mib:.0f} MiB of WAV")
        print(f"time: {elapsed:.1f} s ({size_mib / elapsed:.0f} MiB/s)")
        print(f"peak memory of the program: {peak_kib / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
