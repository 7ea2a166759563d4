"""sonivert-cli: the batch engine from the command line, on peer-made sources of every kind,
judged by ffprobe, ffmpeg and mutagen; parallel runs, exit codes, Ctrl-C and info --json."""
import json
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from support import (ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_ogg, make_wav,
                     make_wma, mutagen_tags, probe, sha256)

TAGS = {"title": "Night Drive", "artist": "The Testers", "album": "Road Songs"}
# How each target keeps the title, the artist and the album, as mutagen names them.
TAG_KEYS = {"mp3": ("TIT2", "TPE1", "TALB"), "ogg": ("title", "artist", "album"),
            "wma": ("Title", "Author", "WM/AlbumTitle")}
# Samples a result may differ from its source: encoder frames and Vorbis' first half block.
LENGTH_SLACK = {"wav": 0, "mp3": 2 * 1152, "wma": 2048, "ogg": 2048}
KINDS = ("wav", "mp3", "wma", "ogg")


def ogg_pages_without_serial(path):
    """The file's Ogg pages with the stream serial number and the page checksum blanked:
    the encoder module gives every stream a random serial number, as the format advises,
    and the checksum covers it."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = 0
    while at < len(data):
        assert data[at:at + 4] == b"OggS", f"no page at {at}"
        data[at + 14:at + 18] = b"\0\0\0\0"
        data[at + 22:at + 26] = b"\0\0\0\0"
        segments = data[at + 26]
        at += 27 + segments + sum(data[at + 27:at + 27 + segments])
    return bytes(data)


def comparable_bytes(path):
    if path.endswith(".ogg"):
        return ogg_pages_without_serial(path)
    with open(path, "rb") as f:
        return f.read()


class CommandLine(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)
        self.cli = os.path.join(self.program.folder, "sonivert-cli")

    def cli_run(self, *args, **kwargs):
        return subprocess.run([self.cli, *map(str, args)], capture_output=True, text=True,
                              timeout=600, **kwargs)

    def make_sources(self, folder, seconds=1.5):
        """One source of each kind made by a peer; all but the WAV carry the three texts."""
        os.makedirs(self.path(folder), exist_ok=True)
        t = TAGS
        return {
            "wav": make_wav(self.path(folder, "sox.wav"), rate=22050, channels=1, seconds=seconds),
            "mp3": make_mp3(self.path(folder, "lame.mp3"), seconds=seconds, extra=[
                "--tt", t["title"], "--ta", t["artist"], "--tl", t["album"]]),
            "ogg": make_ogg(self.path(folder, "oggenc.ogg"), seconds=seconds, rate=48000, extra=[
                "-t", t["title"], "-a", t["artist"], "-l", t["album"]]),
            "wma": make_wma(self.path(folder, "ffmpeg.wma"), seconds=seconds, rate=32000, metadata=t),
        }

    def test_every_target_from_every_peer_made_kind(self):
        sources = self.make_sources("src")
        for target in KINDS:
            with self.subTest(target=target):
                out = self.path("out-" + target)
                os.mkdir(out)
                result = self.cli_run("convert", "--to", target.upper(), "--jobs", "2", "--out", out,
                                      self.path("src"))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(f"skipped: {sources[target]}: It is a {target.upper()} file already.",
                              result.stdout)
                for kind, source in sources.items():
                    if kind == target:
                        continue
                    name = os.path.splitext(os.path.basename(source))[0] + "." + target
                    dest = os.path.join(out, name)
                    self.assertIn(f"converted: {source} -> {dest}", result.stdout)
                    src, dst = probe(source)["stream"], probe(dest)["stream"]
                    self.assertEqual((dst["sample_rate"], dst["channels"]),
                                     (src["sample_rate"], src["channels"]))
                    self.assertLessEqual(abs(decoded_samples(dest) - decoded_samples(source)),
                                         LENGTH_SLACK[target], name)
                    if target in TAG_KEYS:
                        tags = mutagen_tags(dest)
                        texts = [tags.get(key, [""])[0] for key in TAG_KEYS[target]]
                        expected = ["sox", "", ""] if kind == "wav" else list(TAGS.values())
                        self.assertEqual(texts, expected, name)
                self.assertEqual(sorted(os.listdir(out)), sorted(
                    os.path.splitext(os.path.basename(s))[0] + "." + target
                    for k, s in sources.items() if k != target))
                self.assertIn("3 converted, 0 not converted, 1 skipped.", result.stdout)

    def test_two_jobs_give_the_same_results_as_one(self):
        self.make_sources("src", seconds=2.5)
        for target in KINDS:
            with self.subTest(target=target):
                outs = []
                for jobs in (1, 2):
                    out = self.path(f"{target}-{jobs}")
                    os.mkdir(out)
                    result = self.cli_run("convert", "-q", "--to", target, "--jobs", jobs, "--level", 7,
                                          "--out", out, self.path("src"))
                    self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
                    outs.append(out)
                names = sorted(os.listdir(outs[0]))
                self.assertEqual(len(names), 3)
                self.assertEqual(names, sorted(os.listdir(outs[1])))
                for name in names:
                    self.assertEqual(comparable_bytes(os.path.join(outs[0], name)),
                                     comparable_bytes(os.path.join(outs[1], name)), name)

    def test_results_equal_the_windows_hand_off_conversion(self):
        for target in ("wav", "mp3"):
            with self.subTest(target=target):
                by_window = make_ogg(self.path(f"window-{target}.ogg"), seconds=1.2, extra=["-t", "Same"])
                by_cli = self.path(f"cli-{target}.ogg")
                shutil.copy(by_window, by_cli)
                self.program.write_handoff(target.upper(), [by_window])
                self.program.run("c")
                self.assertEqual(self.cli_run("convert", "--to", target, by_cli).returncode, 0)
                self.assertEqual(sha256(by_cli[:-4] + "." + target),
                                 sha256(by_window[:-4] + "." + target))

    def test_replace_deletes_only_sources_whose_result_is_complete(self):
        good = make_mp3(self.path("good.mp3"))
        bad = self.path("bad.ogg")
        with open(bad, "wb") as f:
            f.write(b"OggS not really")
        result = self.cli_run("convert", "--to", "wav", "--replace", good, bad)
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(good))
        self.assertTrue(os.path.exists(self.path("good.wav")))
        self.assertTrue(os.path.exists(bad))
        self.assertFalse(os.path.exists(self.path("bad.wav")))

    def test_exit_codes(self):
        wav = make_wav(self.path("fine.wav"))
        with open(self.path("noise.mp3"), "wb") as f:
            f.write(os.urandom(3000))
        os.mkdir(self.path("folder.wav"))
        locked = make_wav(self.path("locked.wav"))
        os.chmod(locked, 0)
        os.chmod(self.dir, 0o755)
        os.mkdir(self.path("out"))
        os.chmod(self.path("out"), 0o777)
        as_nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", self.cli]
        missing = self.path("missing.mp3")
        cases = [
            # (command, expected exit code, text expected in stdout + stderr)
            (["convert", "--to", "mp3", "--out", self.path("out"), wav], 0, "1 converted, 0 not converted."),
            (["convert", "--to", "ogg", missing, wav], 1,
             f"not converted: {missing}: No such file or directory."),
            (["convert", "--to", "wav", self.path("noise.mp3")], 1, "It cannot be opened as audio."),
            (["convert", "--to", "ogg", self.path("folder.wav")], 1, "no WAV, MP3, WMA or OGG files found"),
            (["convert", "--to", "mp3", "--out", self.path("out"), locked], 1, "cannot be opened as audio"),
            (["info", missing], 1, "no such file"),
            (["convert", "--to", "wav", "--frobnicate", wav], 2, "unknown option '--frobnicate'"),
            (["convert", "--to", "flac", wav], 2, "option --to takes wav, mp3, wma or ogg"),
            (["convert", "--to", "mp3", "--level", "11", wav], 2, "from 0 to 10"),
            (["convert", "--to", "mp3", "--jobs", "0", wav], 2, "from 1 to 256"),
            (["convert", "--to", "mp3", "--out", self.path("nowhere"), wav], 2, "names no folder"),
            (["convert", wav], 2, "convert needs --to"),
            (["convert", "--to", "wma"], 2, "at least one file"),
            (["info", "--xml", wav], 2, "unknown option"),
            (["transcode", wav], 2, "unknown command"),
            ([], 2, "a command is needed"),
            (["--help"], 0, "Usage: sonivert-cli convert --to FORMAT"),
            (["--version"], 0, "sonivert-cli (Sonivert 2003) 1.2"),
        ]
        for args, code, text in cases:
            with self.subTest(args=args):
                runner = as_nobody if "locked.wav" in " ".join(args) else [self.cli]
                result = subprocess.run(runner + args, capture_output=True, text=True, timeout=300)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertIn(text, result.stdout + result.stderr)
                if code == 2:
                    self.assertIn("Try 'sonivert-cli --help'.", result.stderr)

    def test_interrupt_mid_batch_leaves_no_partial_result_and_every_source_intact(self):
        # Ctrl-C on a terminal reaches the whole process group; a kill reaches the program only.
        for who in ("group", "program"):
            with self.subTest(signal_to=who):
                src = self.path("src-" + who)
                os.mkdir(src)
                sources = [make_wav(os.path.join(src, f"long{i}.wav"), seconds=40) for i in range(4)]
                before = {path: sha256(path) for path in sources}
                out = self.path("out-" + who)
                os.mkdir(out)
                process = subprocess.Popen(
                    [self.cli, "convert", "--to", "mp3", "--jobs", "2", "--replace", "--out", out,
                     src], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                    start_new_session=True)
                deadline = time.time() + 120
                while not any(name.endswith(".part") for name in os.listdir(out)):
                    self.assertLess(time.time(), deadline, "no conversion started")
                    time.sleep(0.05)
                time.sleep(0.5)
                if who == "group":
                    os.killpg(process.pid, signal.SIGINT)
                else:
                    process.send_signal(signal.SIGINT)
                stdout, stderr = process.communicate(timeout=120)
                self.assertEqual(process.returncode, 1, stdout + stderr)
                self.assertIn("interrupted.", stdout)
                self.assertEqual([n for n in os.listdir(out) if n.endswith(".part")], [])
                # On a slow or busy machine a file may have been finished before the signal:
                # then its result is whole and only then was its source replaced. Every other
                # source is untouched and has no result.
                intact = 0
                for path in sources:
                    result = os.path.join(out, os.path.basename(path)[:-4] + ".mp3")
                    if os.path.exists(path):
                        self.assertEqual(sha256(path), before[path])
                        self.assertFalse(os.path.exists(result), result)
                        intact += 1
                    else:
                        self.assertLessEqual(abs(decoded_samples(result) - 40 * 44100), 2 * 1152)
                self.assertGreater(intact, 0, "the batch ended before the signal")

    def test_a_converter_killed_mid_file_leaves_nothing_and_the_others_go_on(self):
        os.mkdir(self.path("src"))
        sources = [make_wav(self.path("src", f"long{i}.wav"), seconds=30) for i in range(3)]
        out = self.path("out")
        os.mkdir(out)
        process = subprocess.Popen([self.cli, "convert", "--to", "mp3", "--jobs", "1", "--out", out,
                                    self.path("src")], stdout=subprocess.PIPE, text=True)
        deadline = time.time() + 120
        while not (parts := [n for n in os.listdir(out) if n.endswith(".part")]):
            self.assertLess(time.time(), deadline, "no conversion started")
            time.sleep(0.05)
        # The temporary name ".NAME.PID-N.part" names the converter's process.
        victim = parts[0][1:].split(".mp3.")[0] + ".wav"
        os.kill(int(parts[0].split(".")[-2].split("-")[0]), signal.SIGKILL)
        stdout, _ = process.communicate(timeout=300)
        self.assertEqual(process.returncode, 1)
        self.assertIn(f"not converted: {self.path('src', victim)}: The converter ended unexpectedly "
                      "(signal 9).", stdout)
        self.assertEqual(sorted(os.listdir(out)),
                         sorted(os.path.basename(s)[:-4] + ".mp3" for s in sources if not s.endswith(victim)))

    def test_a_terminal_shows_running_files_and_an_overall_bar(self):
        sources = [make_wav(self.path(f"tone{i}.wav"), seconds=20) for i in range(2)]
        main, secondary = os.openpty()
        process = subprocess.Popen([self.cli, "convert", "--to", "ogg", "--jobs", "2", *sources],
                                   stdout=secondary, stderr=subprocess.DEVNULL,
                                   env=dict(os.environ, TERM="xterm"))
        os.close(secondary)
        shown = b""
        while True:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the terminal closed with the program
                break
            if not chunk:
                break
            shown += chunk
        os.close(main)
        self.assertEqual(process.wait(timeout=60), 0)
        text = shown.decode()
        self.assertRegex(text, r"\[#*-*\]\s+\d+%  0 of 2 files")
        self.assertRegex(text, r"\d+%  " + re.escape(sources[0]))
        self.assertIn("\x1b[J", text)  # live lines are redrawn in place
        for source in sources:
            self.assertIn(f"converted: {source} -> {source[:-4]}.ogg", text)
        self.assertTrue(text.endswith("2 converted, 0 not converted.\r\n"), text[-200:])

    def test_info_json_is_read_by_python(self):
        sources = self.make_sources("src", seconds=2.0)
        odd = self.path("src", "odd\x01name.wav")
        shutil.copy(sources["wav"], odd)
        result = self.cli_run("info", "--json", *sources.values(), odd)
        self.assertEqual(result.returncode, 0, result.stderr)
        records = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([r["path"] for r in records], [*sources.values(), odd])
        for record, kind in zip(records, [*sources, "wav"]):
            with self.subTest(kind=kind):
                self.assertEqual(record["kind"], kind.upper())
                # An MP3's playing time counts the encoder's padding frames.
                self.assertAlmostEqual(record["duration"], 2.0, delta=0.1)
                texts = {key: record[key] for key in TAGS}
                if kind == "wav":
                    self.assertEqual(texts, {"title": os.path.basename(record["path"])[:-4],
                                             "artist": "", "album": ""})
                else:
                    self.assertEqual(texts, TAGS)
                self.assertEqual(set(record), {"path", "kind", "duration", "title", "artist", "album",
                                               "year", "genre", "comment"})

    def test_manual_page_and_completion_cover_the_options(self):
        manual = os.path.join(self.program.folder, "sonivert-cli.1")
        rendered = subprocess.run(["groff", "-man", "-Tutf8", "-ww", manual], capture_output=True,
                                  text=True, check=True)
        self.assertEqual(rendered.stderr, "")
        text = re.sub(".\b", "", rendered.stdout)  # the terminal's bold and underline
        options = set(re.findall(r"--[a-z]+", self.cli_run("--help").stdout))
        self.assertGreaterEqual(len(options), 10)
        for option in options:
            self.assertIn(option, text)
        completion = os.path.join(self.program.folder, "sonivert-cli.bash-completion")
        cases = [(["convert", "--t"], "--to"), (["convert", "--to", "o"], "ogg"),
                 (["info", "--j"], "--json"), (["c"], "convert")]
        for words, expected in cases:
            with self.subTest(words=words):
                script = (f"source {completion}; COMP_WORDS=(sonivert-cli {' '.join(words)}); "
                          f"COMP_CWORD={len(words)}; _sonivert_cli; echo \"${{COMPREPLY[@]}}\"")
                out = subprocess.run(["bash", "-c", script], capture_output=True, text=True, check=True)
                self.assertEqual(out.stdout.split(), [expected])


if __name__ == "__main__":
    unittest.main()
