"""Mode "c" of the built program when things go wrong around it: sources that vanish or
cannot be read, folders that refuse results, a program killed mid-file, hand-off lists that
are huge, garbled or odd. Whatever happens, the program ends by itself, says what happened,
leaves no broken result under a final name and never changes a source."""
import os
import shutil
import signal
import subprocess
import time
import unittest

from support import (ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_ogg, make_wav,
                     make_wma, sha256)

NOT_CONVERTED = "These files could not be converted:"
# How far a whole result's decoded length may lie from its source's: WAV is exact; the
# encoders pad to their frames and ffmpeg's decoders trim differently.
LENGTH_SLACK = {".wav": 0, ".mp3": 2 * 1152, ".ogg": 2048, ".wma": 2048}


def drop_privileges_prefix():
    """Root ignores file modes; the program then runs as nobody so a read-only folder or
    file really refuses it (the failure is made by the file system, not simulated)."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


class Faults(TempDirTestCase):
    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.program = ProgramCopy(self.dir)
        self.music = self.path("music")
        os.mkdir(self.music)

    def sources(self, names, seconds=1.0):
        makers = {".wav": make_wav, ".mp3": make_mp3, ".ogg": make_ogg, ".wma": make_wma}
        return [makers[os.path.splitext(n)[1]](os.path.join(self.music, n), seconds=seconds)
                for n in names]

    def run_program(self, prefix=(), timeout=120):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        return subprocess.run([*prefix, self.program.exe, "c"], capture_output=True, text=True,
                              timeout=timeout, env=env)

    def assert_results_whole(self, sources, ext):
        """Every result under its final name decodes to its source's length (within what
        the target's frames allow)."""
        for source in sources:
            result = os.path.splitext(source)[0] + ext
            if os.path.exists(result) and result != source:
                with self.subTest(result=result):
                    self.assertLessEqual(abs(decoded_samples(result) - decoded_samples(source)),
                                         LENGTH_SLACK[ext])

    def test_a_source_that_vanishes_or_cannot_be_read_is_named_and_the_rest_converts(self):
        gone, locked, fine = self.sources(["gone.mp3", "locked.ogg", "fine.wma"])
        os.remove(gone)
        os.chmod(locked, 0)
        before = sha256(fine)
        self.program.write_handoff("WAV", [gone, locked, fine])
        os.chmod(self.program.folder, 0o777)
        os.chmod(self.music, 0o777)

        result = self.run_program(prefix=drop_privileges_prefix())

        self.assertIn("Job's Done!", result.stderr)
        self.assertIn(NOT_CONVERTED, result.stderr)
        for path in (gone, locked):
            self.assertIn(path, result.stderr)
            self.assertFalse(os.path.exists(os.path.splitext(path)[0] + ".wav"))
        self.assertEqual(sha256(fine), before)
        self.assert_results_whole([fine], ".wav")

    def test_a_read_only_folder_refuses_results_and_keeps_its_sources(self):
        sources = self.sources(["a.wav", "b.ogg"])
        before = {s: sha256(s) for s in sources}
        self.program.write_handoff("MP3", sources)
        os.chmod(self.program.folder, 0o777)
        os.chmod(self.music, 0o555)
        try:
            result = self.run_program(prefix=drop_privileges_prefix())
        finally:
            os.chmod(self.music, 0o755)
        self.assertIsNotNone(result.returncode)
        self.assertTrue(NOT_CONVERTED in result.stderr or "Cannot" in result.stderr, result.stderr)
        self.assertEqual(sorted(os.listdir(self.music)), ["a.wav", "b.ogg"])
        self.assertEqual({s: sha256(s) for s in sources}, before)

    def test_killed_mid_file_then_started_again_on_the_same_list(self):
        (source,) = self.sources(["long.wav"], seconds=120)
        before = sha256(source)
        self.program.write_handoff("OGG", [source])
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        process = subprocess.Popen([self.program.exe, "c"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # Kill it once the result has started to grow.
        deadline = time.time() + 60
        while time.time() < deadline and not any(
                f != "long.wav" and os.path.getsize(os.path.join(self.music, f)) > 0
                for f in os.listdir(self.music)):
            time.sleep(0.05)
        process.send_signal(signal.SIGKILL)
        process.wait()
        # Whatever the kill left behind does not claim to be the result.
        self.assertFalse(os.path.exists(self.path("music", "long.ogg")))
        self.assertEqual(sha256(source), before)

        result = self.run_program()

        self.assertIn("Job's Done!", result.stderr)
        self.assertNotIn(NOT_CONVERTED, result.stderr)
        self.assertEqual(sha256(source), before)
        self.assert_results_whole([source], ".ogg")

    def test_a_list_of_a_thousand_entries_half_of_them_missing(self):
        sources = self.sources(["one.wav", "two.mp3"], seconds=0.2)
        listed = []
        for i in range(500):
            listed.append(sources[i % 2])
            listed.append(os.path.join(self.music, f"missing-{i}.ogg"))
        self.program.write_handoff("WAV", listed)

        result = self.run_program(timeout=600)

        self.assertIn("Job's Done!", result.stderr)
        self.assertIn(NOT_CONVERTED, result.stderr)
        self.assertIn("missing-499.ogg", result.stderr)
        self.assert_results_whole(sources, ".wav")

    def test_odd_lists(self):
        (source,) = self.sources(["plain.mp3"])
        odd_names = ["with space.ogg", "quote\"and'apostrophe.wma", "ünïcødé 名前.wav"]
        odd = self.sources(odd_names, seconds=0.3)
        latin1 = os.path.join(os.fsencode(self.music), b"latin1-\xe9.wav")
        shutil.copy(odd[2], latin1)
        fns = os.path.join(self.program.folder, "fns")
        cases = {
            "binary garbage": (os.urandom(4096), False),
            "no first line": (b"\r\n".join(os.fsencode(p) for p in [source, *odd]), False),
            "bad first line": (b"DestFormat=FLAC\r\n" + os.fsencode(source), False),
            "odd names": (b"\r\n".join([b"DestFormat=MP3", *(os.fsencode(p) for p in odd), latin1]), True),
            "listed twice": (b"\n".join([b"DestFormat=OGG", os.fsencode(source), os.fsencode(source)]), True),
        }
        for name, (content, converts) in cases.items():
            with self.subTest(case=name):
                before = {p: sha256(p) for p in [source, *odd]}
                with open(fns, "wb") as f:
                    f.write(content)
                result = self.run_program()
                self.assertIsNotNone(result.returncode)
                self.assertTrue("Job's Done!" in result.stderr or "File list is" in result.stderr,
                                result.stderr)
                self.assertEqual({p: sha256(p) for p in [source, *odd]}, before)
                if converts:
                    self.assertIn("Job's Done!", result.stderr)
                    self.assert_results_whole([source, *odd], ".mp3" if name == "odd names" else ".ogg")
        self.assertTrue(os.path.exists(os.path.join(os.fsencode(self.music), b"latin1-\xe9.mp3")))


if __name__ == "__main__":
    unittest.main()
