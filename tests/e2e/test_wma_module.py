"""The WMA module "Wma.so": loaded only by batches that meet WMA, so that every other batch
starts without libav; and a clear message when it is missing."""
import os
import unittest

from support import ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_wav, make_wma, \
    run_until_message

LIBAV = ("libavcodec", "libavformat", "libavutil", "libswresample")


class WmaModule(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)

    def loaded_libraries(self, target, sources):
        """The shared objects the system loader reports for one batch, and its stderr."""
        self.program.write_handoff(target, sources)
        result = self.program.run("c", env_extra={"LD_DEBUG": "libs"})
        self.assertIn("Job's Done!", result.stderr)
        return [line for line in result.stderr.splitlines() if "calling init:" in line]

    def test_only_a_batch_that_meets_wma_loads_libav(self):
        wav = make_wav(self.path("tone.wav"))
        mp3 = make_mp3(self.path("song.mp3"))
        without = self.loaded_libraries("OGG", [wav, mp3])
        self.assertTrue(any("Vorbis.so" in line for line in without))
        for name in LIBAV + ("Wma.so",):
            self.assertFalse(any(name in line for line in without), name)

        wma = make_wma(self.path("voice.wma"))
        with_wma = self.loaded_libraries("WAV", [wma])
        for name in ("libavcodec", "libavformat", "Wma.so"):
            self.assertTrue(any(name in line for line in with_wma), name)
        self.assertEqual(decoded_samples(self.path("voice.wav")), decoded_samples(wma))

    def test_missing_module_names_wma_sources_and_converts_the_rest(self):
        os.remove(os.path.join(self.program.folder, "Wma.so"))
        wma = make_wma(self.path("voice.wma"))
        for target, other in (("WAV", make_mp3(self.path("song.mp3"))),
                              ("MP3", make_wav(self.path("tone.wav")))):
            with self.subTest(target=target):
                self.program.write_handoff(target, [wma, other])
                result = self.program.run("c")
                self.assertIn("Job's Done!", result.stderr)
                self.assertIn(wma + ": WMA is not available: ", result.stderr)
                self.assertIn("Wma.so: cannot open shared object file", result.stderr)
                self.assertFalse(os.path.exists(self.path("voice." + target.lower())))
                self.assertTrue(os.path.exists(os.path.splitext(other)[0] + "." + target.lower()))

    def test_missing_module_stops_a_wma_batch_before_any_output(self):
        os.remove(os.path.join(self.program.folder, "Wma.so"))
        wav = make_wav(self.path("tone.wav"))
        self.program.write_handoff("WMA", [wav])

        stderr = run_until_message(self.program, "WMA is not available", "c")

        self.assertIn("WMA is not available: ", stderr)
        self.assertNotIn("Job's Done!", stderr)
        self.assertFalse(os.path.exists(self.path("tone.wma")))
        self.assertTrue(self.program.handoff_exists())


if __name__ == "__main__":
    unittest.main()
