"""Run mode o: the options dialog alone registers the file-manager menu in the user's class
root and writes the default settings into the program folder."""
import os
import subprocess
import time
import unittest

from support import ProgramCopy, TempDirTestCase

HANDLER = "{6F1E93B2-4C07-4A5D-B8E1-27D0C5A9F314}"
DEFAULTS = bytes([0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 0xCD, 0xCC, 0xCC, 0x3E])


class OptionsModeTest(TempDirTestCase):
    def test_mode_o_registers_the_menu_and_writes_the_defaults(self):
        program = ProgramCopy(self.dir)
        config = self.path("config")
        store = os.path.join(config, "sonivert-2003", "classes")
        os.makedirs(os.path.dirname(store))
        with open(store, "w") as f:
            f.write('[.wma]\n@=""\n')  # names no file type: the program says so and goes on
        settings = os.path.join(program.folder, "sv.cfg")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0",
                   XDG_CONFIG_HOME=config)
        # The dialog stays open until someone closes it; the settings file is its last step.
        process = subprocess.Popen([program.exe, "O"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True, env=env)
        try:
            deadline = time.monotonic() + 120
            while not os.path.exists(settings) and time.monotonic() < deadline:
                self.assertIsNone(process.poll(), "the program ended by itself")
                time.sleep(0.1)
        finally:
            process.kill()
            stderr = process.communicate()[1]
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), DEFAULTS)
        self.assertIn("Sonivert: Can not register the file type .wma", stderr)
        with open(store) as f:
            text = f.read()
        for file_type in ("audio/x-wav", "audio/mpeg", "audio/ogg"):
            self.assertIn(f'[{file_type}\\shellex\\ContextMenuHandlers\\Sonivert]\n@="{HANDLER}"',
                          text)
        self.assertIn('[.wma]\n@=""', text)


if __name__ == "__main__":
    unittest.main()
