"""The per-user install and uninstall into a temporary HOME, and the batch's progress in the
dock: the launcher-entry signal seen on a private session bus."""
import os
import re
import shutil
import signal
import struct
import subprocess
import time
import unittest

from support import BIN_DIR, ProgramCopy, TempDirTestCase, decoded_samples, make_wav, run
from test_desktop_menu import key_file, key_file_value, read_text, tree

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class InstallTest(TempDirTestCase):
    def test_install_gives_a_working_program_and_uninstall_leaves_home_as_it_was(self):
        home = self.path("home")
        os.makedirs(home)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, XDG_CACHE_HOME=self.path("cache"), QT_QPA_PLATFORM="offscreen",
                   SONIVERT_MESSAGE_TIMEOUT="0",
                   SONIVERT_BUILD_DIR=os.path.dirname(os.path.abspath(BIN_DIR)))
        before = tree(home)
        run([os.path.join(SCRIPTS, "install")], env=env)

        program = os.path.join(home, ".local", "lib", "sonivert-2003")
        self.assertEqual(os.readlink(os.path.join(home, ".local", "bin", "sonivert")),
                         os.path.join(program, "sonivert"))
        entry = os.path.join(home, ".local", "share", "applications", "sonivert-2003.desktop")
        run(["desktop-file-validate", entry])
        self.assertEqual(key_file_value(key_file(entry)["Desktop Entry"]["Exec"]),
                         f'"{program}/sonivert-menu" a %F')
        icons = os.path.join(home, ".local", "share", "icons", "hicolor")
        self.assertTrue(os.path.exists(os.path.join(icons, "scalable", "apps", "sonivert-2003.svg")))
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            self.assertEqual(png_size(os.path.join(icons, f"{size}x{size}", "apps", "sonivert-2003.png")),
                             (size, size))

        # The plain start opens the main window and keeps running.
        plain = subprocess.Popen([os.path.join(home, ".local", "bin", "sonivert")], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(3)
        self.assertIsNone(plain.poll(), plain.stderr.read() if plain.poll() is not None else "")
        plain.kill()
        plain.communicate()

        # A batch from the installed file-manager menu.
        source = make_wav(self.path("Lied für dich.wav"), seconds=0.6)
        log = self.path("batch.log")
        script = os.path.join(home, ".local", "share", "nautilus", "scripts", "Sonivert 2003", "Convert to OGG")
        with open(log, "w") as err:
            subprocess.run([script, os.path.basename(source)], cwd=self.dir, env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=err, timeout=60)
        deadline = time.monotonic() + 120
        while ("Job's Done!" not in read_text(log) or os.path.exists(os.path.join(program, "fns"))):
            self.assertLess(time.monotonic(), deadline, read_text(log))
            time.sleep(0.05)
        self.assertAlmostEqual(decoded_samples(self.path("Lied für dich.ogg")) / 44100, 0.6, delta=0.06)

        run([os.path.join(SCRIPTS, "uninstall")], env=env)
        self.assertEqual(tree(home), before)


@unittest.skipUnless(shutil.which("dbus-daemon") and shutil.which("dbus-monitor"), "needs dbus-daemon")
class LauncherProgressTest(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.bus.stdout.readline().strip()

    def tearDown(self):
        self.bus.terminate()
        self.bus.wait()
        self.bus.stdout.close()
        super().tearDown()

    def test_progress_rises_to_one_and_is_cleared(self):
        program = ProgramCopy(self.dir)
        source = make_wav(self.path("long.wav"), seconds=6)
        program.write_handoff("MP3", [source])
        monitor_log = self.path("monitor.log")
        with open(monitor_log, "w") as out:
            monitor = subprocess.Popen(["dbus-monitor", "--address", self.address,
                                        "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
                                       stdout=out, stderr=subprocess.DEVNULL)
            try:
                # The monitor is listening once the bus has told it its name.
                deadline = time.monotonic() + 10
                while "NameAcquired" not in read_text(monitor_log) and time.monotonic() < deadline:
                    time.sleep(0.05)
                result = program.run("c", env_extra={"DBUS_SESSION_BUS_ADDRESS": self.address})
                self.assertIn("Job's Done!", result.stderr)
                time.sleep(0.5)
            finally:
                monitor.send_signal(signal.SIGINT)
                monitor.wait(10)
        updates = []
        for block in read_text(monitor_log).split("signal time=")[1:]:
            if "member=Update" not in block:
                continue
            self.assertIn('string "application://sonivert-2003.desktop"', block)
            progress = re.search(r'string "progress"\s+variant\s+double ([0-9.e+-]+)', block)
            visible = re.search(r'string "progress-visible"\s+variant\s+boolean (true|false)', block)
            updates.append((float(progress.group(1)), visible.group(1) == "true"))
        self.assertGreater(len(updates), 3, updates)
        shown = [p for p, v in updates if v]
        self.assertEqual(shown, sorted(shown))
        self.assertTrue(any(0 < p < 1 for p in shown), updates)
        self.assertEqual(shown[-1], 1.0)
        self.assertFalse(updates[-1][1], "the bar is taken away at the end")


if __name__ == "__main__":
    unittest.main()
