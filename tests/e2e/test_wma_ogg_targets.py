"""Mode "c" of the built program with the targets WMA and OGG: outputs of WAV, MP3, OGG and
WMA sources judged by ffprobe, ffmpeg's decode, ogginfo and mutagen."""
import array
import os
import struct
import subprocess
import unittest

from support import (ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_ogg, make_wav,
                     make_wma, mutagen_tags, probe, run, run_until_message)

WAV_FORMATS = [  # name, rate, channels, bits
    ("s16k44.wav", 44100, 2, 16), ("m16k22.wav", 22050, 1, 16),
    ("m8k22.wav", 22050, 1, 8), ("s8k44.wav", 44100, 2, 8)]

MP3_TAGS = {"title": "Mp3 Title", "artist": "Mp3 Artist", "album": "Mp3 Album",
            "comment": "Mp3 Comment", "genre": "Rock", "year": "1999"}
OGG_TAGS = {"title": "Ogg Tïtle ♫ 𝄞", "artist": "Ogg Artist", "album": "Ogg Album",
            "comment": "Ogg Comment", "genre": "Jazz", "year": "2005"}
WMA_TAGS = {"title": "Wma Tïtle ♫ 𝄞", "artist": "Wma Artist", "album": "Wma Album",
            "comment": "Wma Comment", "genre": "Blues", "year": "2007"}
NO_TAGS = {"artist": "", "album": "", "comment": "", "genre": "", "year": ""}


def wma_frame(rate):
    """Samples of one wmav2 frame at a sample rate."""
    return 2048 if rate > 22050 else 1024 if rate > 16000 else 512


VORBIS_LONG_BLOCK = 2048


def ogg_play_time(path):
    script = "import sys,mutagen.oggvorbis as o\nprint(o.OggVorbis(sys.argv[1]).info.length)"
    return float(run(["/usr/bin/python3", "-c", script, path]).stdout)


def write_settings(program, wma_kbits, ogg_quality):
    with open(os.path.join(program.folder, "sv.cfg"), "wb") as f:
        f.write(struct.pack("<B3xiiif", 0, 0, 128, wma_kbits, ogg_quality))


def decoded_pcm(path):
    """ffmpeg's decode of the first channel as 16-bit samples."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-af", "pan=mono|c0=c0", "-f", "s16le", "-"],
                         capture_output=True, check=True).stdout
    return array.array("h", out)


def level(pcm):
    """Root mean square and mean of samples."""
    mean = sum(pcm) / len(pcm)
    return (sum(v * v for v in pcm) / len(pcm)) ** 0.5, mean


class WmaAndOggTargets(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)

    def make_sources(self, folder, kinds):
        """Sources of the given kinds in a folder of their own, with the texts the program
        should carry over: a WAV source has only its title, the file name minus four
        characters."""
        os.makedirs(self.path(folder))
        sources = {}
        for name, rate, channels, bits in WAV_FORMATS:
            path = make_wav(self.path(folder, name), rate=rate, channels=channels, bits=bits, seconds=1.3)
            sources[path] = dict(NO_TAGS, title=name[:-4])
        if "mp3" in kinds:
            t = MP3_TAGS
            path = make_mp3(self.path(folder, "mp3src.mp3"), seconds=1.6, extra=[
                "--tt", t["title"], "--ta", t["artist"], "--tl", t["album"], "--tc", t["comment"],
                "--tg", t["genre"], "--ty", t["year"]])
            sources[path] = t
        if "ogg" in kinds:
            t = OGG_TAGS
            path = make_ogg(self.path(folder, "oggsrc.ogg"), seconds=1.2, rate=48000, channels=1, extra=[
                "-t", t["title"], "-a", t["artist"], "-l", t["album"], "-c", "COMMENT=" + t["comment"],
                "-G", t["genre"], "-d", t["year"]])
            sources[path] = t
        if "wma" in kinds:
            t = WMA_TAGS
            path = make_wma(self.path(folder, "wmasrc.wma"), seconds=1.4, rate=32000, metadata={
                "title": t["title"], "artist": t["artist"], "album": t["album"],
                "comment": t["comment"], "genre": t["genre"], "WM/Year": t["year"]})
            sources[path] = t
        return sources

    def assert_same_audio_shape(self, source, out, shorter, longer):
        """Same rate and channels, and ffmpeg decodes at most `shorter` samples less and
        `longer` samples more from the output than from the source."""
        src, dst = probe(source)["stream"], probe(out)["stream"]
        self.assertEqual(int(dst["sample_rate"]), int(src["sample_rate"]))
        self.assertEqual(int(dst["channels"]), int(src["channels"]))
        expected = decoded_samples(source)
        got = decoded_samples(out)
        self.assertGreaterEqual(got, expected - shorter)
        self.assertLessEqual(got, expected + longer)
        # The same loudness and no offset: 8-bit samples were widened, not misread.
        src_level, dst_level = level(decoded_pcm(source)), level(decoded_pcm(out))
        self.assertAlmostEqual(dst_level[0] / src_level[0], 1.0, delta=0.15)
        self.assertLess(abs(dst_level[1]), 300)

    def test_wma_outputs_keep_length_format_and_the_six_attributes(self):
        sources = self.make_sources("wma", ("mp3", "ogg"))
        broken = self.path("wma", "broken.wav")
        with open(broken, "wb") as f:
            f.write(b"RIFF\x10\x00\x00\x00WAVEjunk")
        self.program.write_handoff("WMA", [*sources, broken])

        result = self.program.run("c")

        self.assertIn("These files could not be converted:\n" + broken, result.stderr)
        self.assertIn("Job's Done!", result.stderr)
        self.assertFalse(os.path.exists(self.path("wma", "broken.wma")))
        for source, texts in sources.items():
            with self.subTest(source=os.path.basename(source)):
                out = os.path.splitext(source)[0] + ".wma"
                rate = int(probe(source)["stream"]["sample_rate"])
                self.assert_same_audio_shape(source, out, 0, wma_frame(rate) - 1)
                self.assertEqual(mutagen_tags(out), {
                    "Title": [texts["title"]], "Author": [texts["artist"]],
                    "Description": [texts["comment"]], "WM/AlbumTitle": [texts["album"]],
                    "WM/Genre": [texts["genre"]], "WM/Year": [texts["year"]]})

    def test_ogg_outputs_keep_length_format_and_five_texts_without_the_year(self):
        sources = self.make_sources("ogg", ("mp3", "wma"))
        self.program.write_handoff("OGG", list(sources))

        result = self.program.run("c")

        self.assertIn("Job's Done!", result.stderr)
        self.assertNotIn("could not be converted", result.stderr)
        for source, texts in sources.items():
            with self.subTest(source=os.path.basename(source)):
                out = os.path.splitext(source)[0] + ".ogg"
                run(["ogginfo", "-q", out])
                # ffmpeg leaves out the first half block of any Vorbis stream (oggenc's too), so
                # its decode may be short by up to one long block; the stream's own end
                # position, as mutagen reads it, gives the exact play time.
                self.assert_same_audio_shape(source, out, VORBIS_LONG_BLOCK, 0)
                rate = int(probe(source)["stream"]["sample_rate"])
                self.assertEqual(round(ogg_play_time(out) * rate), decoded_samples(source))
                expected = {key: [texts[key]] for key in ("title", "artist", "album", "comment", "genre")
                            if texts[key]}
                expected["encoder"] = ["Sonivert 2003"]
                self.assertEqual(mutagen_tags(out), expected)

    def test_quality_levels_change_the_outputs(self):
        noise = self.path("noise.wav")
        run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", noise, "synth", "3", "pinknoise", "vol", "0.3"])
        sizes = {}
        for target, low, high in (("WMA", (32, 0.4), (160, 0.4)), ("OGG", (128, 0.1), (128, 1.0))):
            for level, (kbits, quality) in (("low", low), ("high", high)):
                write_settings(self.program, kbits, quality)
                self.program.write_handoff(target, [noise])
                self.assertIn("Job's Done!", self.program.run("c").stderr)
                sizes[target, level] = os.path.getsize(self.path("noise." + target.lower()))
        self.assertLess(sizes["WMA", "low"] * 3, sizes["WMA", "high"])
        self.assertLess(sizes["OGG", "low"] * 2, sizes["OGG", "high"])

    def test_wma_output_keeps_the_first_moments_of_the_audio(self):
        # 40 ms of tone, then silence: a lost first frame would leave the output silent.
        source = self.path("start.wav")
        run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", source,
             "synth", "0.04", "sine", "1000", "vol", "0.5", "pad", "0", "1"])
        self.program.write_handoff("WMA", [source])
        self.program.run("c")
        pcm = decoded_pcm(self.path("start.wma"))
        start = pcm[:1764]
        self.assertGreater(sum(abs(v) for v in start) / len(start), 3000)
        self.assertLess(sum(abs(v) for v in pcm[4410:]) / len(pcm[4410:]), 100)

    def test_missing_encoder_module_stops_the_batch_once_without_an_output(self):
        os.remove(os.path.join(self.program.folder, "Vorbis.so"))
        first = make_wav(self.path("first.wav"), seconds=0.5)
        second = make_wav(self.path("second.wav"), seconds=0.5)
        self.program.write_handoff("OGG", [first, second])

        stderr = run_until_message(self.program, "OGG output is not available", "c")

        self.assertIn("OGG output is not available: the Vorbis encoder module Vorbis.so "
                      "is missing from the program folder.", stderr)
        self.assertNotIn("Job's Done!", stderr)
        self.assertFalse(os.path.exists(self.path("first.ogg")))
        self.assertFalse(os.path.exists(self.path("second.ogg")))
        self.assertTrue(self.program.handoff_exists())


if __name__ == "__main__":
    unittest.main()
