"""Shared helpers of the end-to-end tests: a private copy of the built program, the
hand-off list, and peer tools (sox, lame, oggenc, ffmpeg, ffprobe, mutagen) that make
real inputs and judge real outputs."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

BIN_DIR = os.environ.get("SONIVERT_BIN_DIR", os.path.join(os.path.dirname(__file__), "../../build/bin"))
TOOLS_DIR = os.environ.get("SONIVERT_TEST_TOOLS", os.path.join(os.path.dirname(__file__), "../../build/tests"))


def run(cmd, **kwargs):
    """Runs a peer tool and fails loudly with its output when it fails."""
    result = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{cmd} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result


def tool(name, *args):
    """Runs one of the project's own test tools (tests/tools) and returns its stdout."""
    return run([os.path.join(TOOLS_DIR, name), *map(str, args)]).stdout


class TempDirTestCase(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="sonivert-")
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, *names):
        return os.path.join(self.dir, *names)


# ---- making inputs -------------------------------------------------------------------

def make_wav(path, rate=44100, channels=2, bits=16, seconds=1.0, freq=440):
    """A sine tone as PCM WAV, made by sox."""
    run(["sox", "-n", "-r", str(rate), "-c", str(channels), "-b", str(bits), "-e",
         "unsigned-integer" if bits == 8 else "signed-integer", path,
         "synth", str(seconds), "sine", str(freq), "vol", "0.5"])
    return path


def make_mp3(path, seconds=1.0, rate=44100, channels=2, extra=()):
    wav = path + ".src.wav"
    make_wav(wav, rate=rate, channels=channels, seconds=seconds)
    run(["lame", "--quiet", *extra, wav, path])
    os.remove(wav)
    return path


def make_ogg(path, seconds=1.0, rate=44100, channels=2, extra=()):
    wav = path + ".src.wav"
    make_wav(wav, rate=rate, channels=channels, seconds=seconds)
    run(["oggenc", "--quiet", *extra, "-o", path, wav])
    os.remove(wav)
    return path


def make_wma(path, seconds=1.0, rate=44100, channels=2, metadata=None):
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
           f"sine=frequency=440:sample_rate={rate}:duration={seconds}", "-ac", str(channels)]
    for key, value in (metadata or {}).items():
        cmd += ["-metadata", f"{key}={value}"]
    run(cmd + ["-c:a", "wmav2", "-b:a", "128k", path])
    return path


# ---- judging outputs -----------------------------------------------------------------

def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def probe(path):
    """ffprobe's view of the first audio stream and the format, as a dict."""
    out = run(["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path]).stdout
    data = json.loads(out)
    stream = next(s for s in data["streams"] if s["codec_type"] == "audio")
    return {"stream": stream, "format": data["format"]}


def decoded_samples(path):
    """Sample frames that ffmpeg decodes from the file (per channel)."""
    info = probe(path)["stream"]
    channels = int(info["channels"])
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"],
                         capture_output=True, check=True).stdout
    return len(out) // (2 * channels)


def sound_of(path, dir_):
    """(RMS level, rough frequency) of the audio ffmpeg decodes from the file, by sox."""
    wav = os.path.join(dir_, os.path.basename(path) + ".decoded.wav")
    run(["ffmpeg", "-v", "error", "-y", "-i", path, "-acodec", "pcm_s16le", wav])
    stats = run(["sox", wav, "-n", "stat"]).stderr
    os.remove(wav)
    rms = float(re.search(r"RMS\s+amplitude:\s+([\d.]+)", stats).group(1))
    freq = float(re.search(r"Rough\s+frequency:\s+(\d+)", stats).group(1))
    return rms, freq


def mutagen_tags(path):
    """Tags as mutagen reads them: a dict of lists of strings."""
    script = ("import json,sys,mutagen\n"
              "f=mutagen.File(sys.argv[1])\n"
              "print(json.dumps({k:[str(v) for v in (vs if isinstance(vs,list) else [vs])] "
              "for k,vs in (f.tags or {}).items()}))")
    return json.loads(run(["/usr/bin/python3", "-c", script, path]).stdout)


# ---- running the program -------------------------------------------------------------

class ProgramCopy:
    """A private copy of the ready program folder; the copy is a working program."""

    def __init__(self, parent_dir):
        self.folder = os.path.join(parent_dir, "program")
        shutil.copytree(BIN_DIR, self.folder)
        self.exe = os.path.join(self.folder, "sonivert")

    def write_handoff(self, target, sources, newline="\r\n"):
        with open(os.path.join(self.folder, "fns"), "w", newline="") as f:
            f.write(newline.join([f"DestFormat={target}", *sources]) + newline)

    def handoff_exists(self):
        return os.path.exists(os.path.join(self.folder, "fns"))

    def run(self, *args, timeout=600, env_extra=None):
        """Starts the program; its message boxes close themselves and echo to stderr."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        env.update(env_extra or {})
        return subprocess.run([self.exe, *args], capture_output=True, text=True, timeout=timeout, env=env)


def run_until_message(program, text, *args, timeout=300):
    """Starts the program and stops it once a line of its stderr holds text (a message box
    echo after which the program would keep running, such as an error that stops a batch).
    Returns the stderr read so far."""
    import threading
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
    process = subprocess.Popen([program.exe, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, env=env)
    guard = threading.Timer(timeout, process.kill)
    guard.start()
    lines = []
    try:
        for line in process.stderr:
            lines.append(line)
            if text in line:
                break
    finally:
        guard.cancel()
        process.kill()
        process.wait()
        process.stderr.close()
    return "".join(lines)
