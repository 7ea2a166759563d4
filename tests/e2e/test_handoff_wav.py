"""Mode "c" of the built program: the hand-off list converted to WAV beside each source,
judged by ffprobe and ffmpeg's own decode of every source."""
import os
import struct
import unittest

from support import (ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_ogg, make_wav,
                     make_wma, probe)


def wav_header(path):
    with open(path, "rb") as f:
        head = f.read(44)
    size = os.path.getsize(path)
    return head, size


class HandOffToWav(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)

    def test_every_kind_converts_beside_its_source_with_exact_length(self):
        sources = {
            "stereo.mp3": make_mp3(self.path("stereo.mp3"), seconds=2.5),
            "mono22.mp3": make_mp3(self.path("mono22.mp3"), seconds=1.3, rate=22050, channels=1),
            "rate48.ogg": make_ogg(self.path("rate48.ogg"), seconds=1.7, rate=48000),
            "asf.wma": make_wma(self.path("asf.wma"), seconds=2.0),
            "in8.mp3.wav": make_wav(self.path("in8.mp3.wav"), rate=22050, channels=1, bits=8),
        }
        listed_wav = make_wav(self.path("listed.wav"))
        with open(listed_wav, "rb") as f:
            listed_bytes = f.read()
        # The 8-bit WAV is listed under an .mp3 name so that its destination differs.
        os.rename(sources["in8.mp3.wav"], self.path("in8.mp3"))
        sources["in8.mp3"] = self.path("in8.mp3")
        del sources["in8.mp3.wav"]
        self.program.write_handoff("WAV", [*sources.values(), listed_wav])

        result = self.program.run("c")

        self.assertIn("Job's Done!", result.stderr)
        self.assertFalse(self.program.handoff_exists())
        for name, source in sources.items():
            with self.subTest(source=name):
                out = os.path.splitext(source)[0] + ".wav"
                src = probe(source)["stream"]
                dst = probe(out)["stream"]
                self.assertEqual(int(dst["sample_rate"]), int(src["sample_rate"]))
                self.assertEqual(int(dst["channels"]), int(src["channels"]))
                self.assertEqual(decoded_samples(out), decoded_samples(source))
                head, size = wav_header(out)
                bits = 8 if name == "in8.mp3" else 16
                channels = int(src["channels"])
                rate = int(src["sample_rate"])
                self.assertEqual(head, b"RIFF" + struct.pack("<I", size - 8) + b"WAVEfmt " +
                                 struct.pack("<IHHIIHH", 16, 1, channels, rate,
                                             rate * channels * bits // 8, channels * bits // 8, bits) +
                                 b"data" + struct.pack("<I", size - 44))
        # A WAV source would be its own destination: it is left untouched and named.
        with open(listed_wav, "rb") as f:
            self.assertEqual(f.read(), listed_bytes)
        self.assertIn("These files could not be converted:\n" + listed_wav, result.stderr)

    def test_problems_with_the_list(self):
        cases = [(None, "File list is lost. Can not continue.", False),
                 ("", "File list is empty or invalid.", True),
                 ("DestFormat=NA\r\n", "File list is empty or invalid.", True)]
        for content, message, kept in cases:
            with self.subTest(content=content):
                fns = os.path.join(self.program.folder, "fns")
                if content is not None:
                    with open(fns, "w") as f:
                        f.write(content)
                result = self.program.run("c")
                self.assertIn(message, result.stderr)
                self.assertNotIn("Job's Done!", result.stderr)
                self.assertEqual(os.path.exists(fns), kept)

    def test_settings_file_is_written_with_defaults(self):
        self.program.write_handoff("NA", [])
        self.program.run("C")
        with open(os.path.join(self.program.folder, "sv.cfg"), "rb") as f:
            self.assertEqual(f.read(), bytes(4) + struct.pack("<iiif", 0, 128, 128, 0.4))


if __name__ == "__main__":
    unittest.main()
