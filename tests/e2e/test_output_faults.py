"""Mode "c" of the built program writing its results onto a nearly full file system (a small
tmpfs the test mounts; where it cannot mount one, a file-size limit on the program makes the
same failure) and into a folder removed during the batch: every failed result is named with the system's reason, none is left behind under
its final name or a temporary one, and no source is touched."""
import os
import resource
import signal
import shutil
import subprocess
import sys
import threading
import time
import unittest

from support import ProgramCopy, TempDirTestCase, decoded_samples, make_ogg

TARGETS = ["WAV", "MP3", "WMA", "OGG"]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class NearlyFullFileSystem(TempDirTestCase):
    """A tmpfs holding the sources and a filler that leaves one page free."""

    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)
        self.mount = self.path("small")
        os.mkdir(self.mount)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", self.mount],
                                 capture_output=True)
        self.mounted = mounted.returncode == 0
        print("\nresults written onto a full tmpfs" if self.mounted else
              "\ncannot mount a tmpfs here (" + mounted.stderr.decode().strip() +
              "): a file-size limit on the program makes writes fail instead", file=sys.stderr)

    def tearDown(self):
        if self.mounted:
            subprocess.run(["umount", self.mount], check=True)
        super().tearDown()

    def run_program(self):
        if self.mounted:
            return self.program.run("c")

        def limit_file_size():
            # Past the limit a write fails with EFBIG instead of ending the program.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        return subprocess.run([self.program.exe, "c"], capture_output=True, text=True, timeout=600,
                              env=env, preexec_fn=limit_file_size)

    def fill_up(self, leave=4096):
        """Fills the file system, then gives back `leave` bytes."""
        if not self.mounted:
            return
        filler = os.path.join(self.mount, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        os.truncate(filler, os.path.getsize(filler) - leave)

    def test_every_failed_result_is_named_and_none_is_left(self):
        made = [make_ogg(self.path(f"tone{i}.ogg"), seconds=3.0) for i in range(3)]
        for target in TARGETS:
            with self.subTest(target=target):
                for name in os.listdir(self.mount):
                    os.remove(os.path.join(self.mount, name))
                # An OGG source would be its own destination; the audio layer knows the
                # content under any name.
                ext = ".mp3" if target == "OGG" else ".ogg"
                sources = [shutil.copy(s, os.path.join(self.mount, os.path.basename(s)[:-4] + ext))
                           for s in made]
                before = {s: read_bytes(s) for s in sources}
                self.fill_up()
                self.program.write_handoff(target, sources)

                result = self.run_program()

                outputs = [os.path.splitext(s)[0] + "." + target.lower() for s in sources]
                reason = "No space left on device." if self.mounted else "File too large."
                failed = "".join(f"\n{s}: Cannot write {o}: {reason}"
                                 for s, o in zip(sources, outputs))
                self.assertIn("These files could not be converted:" + failed, result.stderr)
                self.assertIn("Job's Done!", result.stderr)
                self.assertEqual(sorted(os.listdir(self.mount)),
                                 sorted([os.path.basename(s) for s in sources] +
                                        (["filler"] if self.mounted else [])))
                for source, content in before.items():
                    self.assertEqual(read_bytes(source), content)


class DestinationFolderRemoved(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)

    def test_results_of_a_removed_folder_are_named_and_the_others_convert(self):
        gone = self.path("gone")
        os.mkdir(gone)
        first = make_ogg(os.path.join(gone, "long.ogg"), seconds=120.0)
        second = make_ogg(os.path.join(gone, "next.ogg"), seconds=1.0)
        kept = make_ogg(self.path("kept.ogg"), seconds=1.0)
        self.program.write_handoff("MP3", [first, second, kept])

        # The folder goes once the first result is being written under its temporary name.
        def remove_when_begun():
            deadline = time.time() + 120
            while time.time() < deadline:
                parts = [n for n in os.listdir(gone) if n.endswith(".part")]
                if parts and os.path.getsize(os.path.join(gone, parts[0])) > 16384:
                    shutil.rmtree(gone)
                    return
                time.sleep(0.005)
        watcher = threading.Thread(target=remove_when_begun)
        watcher.start()
        result = self.program.run("c")
        watcher.join()

        self.assertIn("These files could not be converted:\n"
                      f"{first}: Cannot save {gone}/long.mp3: No such file or directory.\n"
                      f"{second}: Cannot create {gone}/next.mp3: No such file or directory.",
                      result.stderr)
        self.assertIn("Job's Done!", result.stderr)
        self.assertFalse(os.path.exists(gone))
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n != "program"),
                         ["kept.mp3", "kept.ogg"])
        self.assertGreater(decoded_samples(self.path("kept.mp3")), 44100 * 0.9)


if __name__ == "__main__":
    unittest.main()
