"""Mode "c" of the built program with the target MP3: every kind of source encoded beside
itself, judged by ffprobe, ffmpeg, sox and mutagen."""
import math
import os
import struct

import mutagen.id3
import mutagen.mp3

from support import (ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_ogg, make_wav,
                     make_wma, probe, run, sound_of)

FRAME = 1152


def write_settings(program, vbr=0, mp3_bitrate=128):
    """The 20-byte "sv.cfg": VBR flag, three reserved bytes, level, the three bitrates."""
    with open(os.path.join(program.folder, "sv.cfg"), "wb") as f:
        f.write(struct.pack("<B3xiiif", vbr, 0, mp3_bitrate, 128, 0.4))


def id3v1_of(path):
    with open(path, "rb") as f:
        f.seek(-128, os.SEEK_END)
        frames = mutagen.id3.ParseID3v1(f.read(128))
    return {key: str(frame) for key, frame in (frames or {}).items()}


class HandOffToMp3(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)

    def convert(self, sources):
        self.program.write_handoff("MP3", sources)
        result = self.program.run("c")
        self.assertIn("Job's Done!", result.stderr)
        self.assertFalse(self.program.handoff_exists())
        return result

    def assert_same_audio(self, source, out):
        self.assertLessEqual(abs(decoded_samples(out) - decoded_samples(source)), 2 * FRAME)
        src_rms, src_freq = sound_of(source, self.dir)
        out_rms, out_freq = sound_of(out, self.dir)
        self.assertLessEqual(abs(20 * math.log10(out_rms / src_rms)), 1.0)
        self.assertLessEqual(abs(out_freq - src_freq), 0.02 * src_freq)

    def test_every_kind_of_source_becomes_tagged_mpeg1_layer3(self):
        write_settings(self.program, mp3_bitrate=192)
        ogg_tags = ["--title=Sine Song", "--artist=Test Artist", "--album=Test Album", "--date=2003",
                    "--genre=Rock", "--comment=comment=made by oggenc"]
        make_mp3(self.path("mp3src.mp3"), seconds=1.6)
        # An MP3 source under another name, so that its result does not replace it.
        os.rename(self.path("mp3src.mp3"), self.path("from_mp3.dat"))
        sources = {
            "stereo16.wav": (make_wav(self.path("stereo16.wav"), seconds=1.3), 2),
            "mono16.wav": (make_wav(self.path("mono16.wav"), channels=1, seconds=1.1), 1),
            "stereo8.wav": (make_wav(self.path("stereo8.wav"), bits=8, seconds=0.9), 2),
            "mono8.wav": (make_wav(self.path("mono8.wav"), channels=1, bits=8, seconds=1.0), 1),
            "tags.ogg": (make_ogg(self.path("tags.ogg"), seconds=1.5,
                                    extra=ogg_tags), 2),
            "tags_wma.wma": (make_wma(self.path("tags_wma.wma"), seconds=2.0, channels=1,
                                    metadata={"title": "Wma Title", "genre": "300", "WM/Year": "1999"}), 1),
            "from_mp3.dat": (self.path("from_mp3.dat"), 2),
        }
        broken = self.path("broken.wav")
        with open(broken, "wb") as f:
            f.write(b"RIFF but nothing a decoder could use")

        result = self.convert([broken] + [path for path, _ in sources.values()])

        self.assertIn("These files could not be converted:\n" + broken, result.stderr)
        self.assertFalse(os.path.exists(self.path("broken.mp3")))
        for name, (source, channels) in sources.items():
            with self.subTest(source=name):
                out = os.path.splitext(source)[0] + ".mp3"
                info = probe(out)
                stream = info["stream"]
                self.assertEqual(stream["codec_name"], "mp3")
                self.assertEqual(int(stream["sample_rate"]), 44100)
                self.assertEqual(int(stream["channels"]), channels)
                self.assertEqual(int(stream["bit_rate"]), 192000)
                with open(out, "rb") as f:
                    header = f.read(4)
                self.assertEqual(header[1] & 0xFE, 0xFA, "MPEG-1 Layer III with CRC")
                self.assertEqual(header[3] >> 6 == 3, channels == 1, "mono encodes as mono")
                self.assert_same_audio(source, out)
        # The item's texts as the source inspection found them; a genre name becomes its
        # number in the genre list, a number keeps its low 8 bits.
        self.assertEqual(id3v1_of(self.path("tags.mp3")),
                         {"TIT2": "Sine Song", "TPE1": "Test Artist", "TALB": "Test Album",
                          "TDRC": "2003", "COMM": "made by oggenc", "TCON": "17"})
        wma_tag = id3v1_of(self.path("tags_wma.mp3"))
        self.assertEqual((wma_tag["TIT2"], wma_tag["TDRC"], wma_tag["TCON"]), ("Wma Title", "1999", "44"))
        # Files without tags get the title from their name and the genre "Other".
        wav_tag = id3v1_of(self.path("mono8.mp3"))
        self.assertEqual((wav_tag["TIT2"], wav_tag["TCON"]), ("mono8", "12"))

    def test_vbr_setting_gives_a_xing_header_that_sets_the_duration(self):
        write_settings(self.program, vbr=1, mp3_bitrate=128)
        # A quiet tone, then loud noise: a length guessed from the first frames' bitrate
        # would be far too long.
        tone, noise, source = self.path("tone.wav"), self.path("noise.wav"), self.path("mixed.wav")
        make_wav(tone, seconds=1.5)
        run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", noise, "synth", "1.5", "whitenoise", "vol", "0.5"])
        run(["sox", tone, noise, source])
        self.convert([source])
        out = self.path("mixed.mp3")
        with open(out, "rb") as f:
            self.assertEqual(f.read(40)[36:40], b"Xing")
        info = mutagen.mp3.MP3(out).info
        self.assertEqual(info.bitrate_mode, mutagen.mp3.BitrateMode.VBR)
        self.assertAlmostEqual(info.length, 3.0, delta=2 * FRAME / 44100)
        self.assertAlmostEqual(float(probe(out)["format"]["duration"]), 3.0, delta=2 * FRAME / 44100)
        self.assertLessEqual(abs(decoded_samples(out) - decoded_samples(source)), 2 * FRAME)
        self.assertEqual(id3v1_of(out)["TIT2"], "mixed")
