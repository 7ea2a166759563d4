"""Mode "c" of the built program on every WAV kind that common tools write (A-law, µ-law,
IMA and MS ADPCM, 24- and 32-bit, float, extensible, big-endian RIFX, RF64, Wave64), made by
sox and ffmpeg: each converts to all four targets with the source's length as ffprobe
states it."""
import os
import struct
import unittest

from support import ProgramCopy, TempDirTestCase, decoded_samples, probe, run
from test_wma_ogg_targets import VORBIS_LONG_BLOCK, wma_frame

# A CBR MP3 result carries no gapless header: decoders keep the encoder's delay and the
# padding of its last frame, together less than two frames.
MP3_FRAME = 1152


def sox(options, seconds):
    return lambda path: run(["sox", "-n", *options.split(), path, "synth", str(seconds),
                             "sine", "440", "vol", "0.5"])


def ffmpeg(options, rate, seconds, channels=1):
    return lambda path: run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             f"sine=frequency=440:sample_rate={rate}:duration={seconds}",
                             "-ac", str(channels), *options.split(), path])


# name, maker, bits of the WAV result. Every file is named .wav, as users keep them.
KINDS = [
    ("alaw_sox", sox("-r 8000 -c 1 -e a-law", 1.3), 16),
    ("alaw_ffmpeg", ffmpeg("-c:a pcm_alaw", 16000, 1.1, 2), 16),
    ("ulaw_sox", sox("-r 11025 -c 2 -e u-law", 0.9), 16),
    ("ulaw_ffmpeg", ffmpeg("-c:a pcm_mulaw", 8000, 1.2), 16),
    ("ima_adpcm_sox", sox("-r 22050 -c 1 -e ima-adpcm", 1.05), 16),
    ("ima_adpcm_ffmpeg", ffmpeg("-c:a adpcm_ima_wav", 44100, 1.0, 2), 16),
    ("ms_adpcm_sox", sox("-r 16000 -c 2 -e ms-adpcm", 0.95), 16),
    ("ms_adpcm_ffmpeg", ffmpeg("-c:a adpcm_ms", 22050, 1.15), 16),
    ("pcm24_sox", sox("-r 48000 -c 2 -b 24", 1.0), 16),
    ("pcm24_ffmpeg", ffmpeg("-c:a pcm_s24le", 44100, 0.8), 16),
    ("pcm32_sox", sox("-r 32000 -c 1 -b 32", 1.0), 16),
    ("float_sox", sox("-r 44100 -c 2 -e floating-point -b 32", 1.2), 16),
    ("float_ffmpeg", ffmpeg("-c:a pcm_f32le", 22050, 1.0, 2), 16),
    ("double_ffmpeg", ffmpeg("-c:a pcm_f64le", 44100, 0.7), 16),
    ("extensible_six_sox", sox("-r 44100 -c 6 -b 16", 0.6), 16),
    ("rifx_sox", sox("-r 22050 -c 2 -b 16 -B", 1.0), 16),
    ("rf64_ffmpeg", ffmpeg("-c:a pcm_s16le -rf64 always", 44100, 1.0, 2), 16),
    ("rf64_float_ffmpeg", ffmpeg("-c:a pcm_f32le -rf64 always", 48000, 0.9), 16),
    ("w64_sox", sox("-r 22050 -c 2 -b 16 -t w64", 1.1), 16),
    ("w64_ffmpeg", ffmpeg("-c:a pcm_s24le -f w64", 32000, 1.0), 16),
    ("w64_float_ffmpeg", ffmpeg("-c:a pcm_f32le -f w64", 22050, 0.9, 2), 16),
    ("pcm8_sox", sox("-r 22050 -c 1 -b 8 -e unsigned-integer", 1.0), 8),
    ("pcm8_w64_sox", sox("-r 11025 -c 2 -b 8 -e unsigned-integer -t w64", 1.0), 8),
]


def source_frames(path):
    """The source's length in sample frames as ffprobe states it (for a block codec the fact
    chunk's count, without the padding of the last block)."""
    stream = probe(path)["stream"]
    num, den = map(int, stream["time_base"].split("/"))
    return round(int(stream["duration_ts"]) * num * int(stream["sample_rate"]) / den)


class WavSourcesToEveryTarget(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)

    def make_sources(self, folder, extension):
        """Every kind in its own file; a WAV result needs a source name that is not its own."""
        os.makedirs(self.path(folder))
        sources = {}
        for name, maker, _ in KINDS:
            made = self.path(folder, name + ".wav")
            maker(made)
            sources[name] = self.path(folder, name + extension)
            os.rename(made, sources[name])
        return sources

    def convert(self, target, sources):
        self.program.write_handoff(target, list(sources.values()))
        result = self.program.run("c")
        self.assertIn("Job's Done!", result.stderr)
        self.assertNotIn("could not be converted", result.stderr)

    def test_wav_results_have_the_exact_length_and_keep_8_bit(self):
        # Listed under another extension so the result does not land on its source; the
        # content decides how a source is decoded.
        sources = self.make_sources("wav", ".mp3")
        self.convert("WAV", sources)
        for name, _, bits in KINDS:
            with self.subTest(kind=name):
                source = sources[name]
                out = os.path.splitext(source)[0] + ".wav"
                src = probe(source)["stream"]
                dst = probe(out)["stream"]
                channels = min(int(src["channels"]), 2)
                self.assertEqual(int(dst["sample_rate"]), int(src["sample_rate"]))
                self.assertEqual(int(dst["channels"]), channels)
                self.assertEqual(dst["codec_name"], "pcm_u8" if bits == 8 else "pcm_s16le")
                self.assertEqual(decoded_samples(out), source_frames(source))
                with open(out, "rb") as f:
                    head = f.read(44)
                self.assertEqual(struct.unpack("<H", head[34:36])[0], bits)

    def test_mp3_ogg_and_wma_results_have_the_length_within_one_frame(self):
        for target, extension in (("MP3", ".mp3"), ("OGG", ".ogg"), ("WMA", ".wma")):
            sources = self.make_sources(target.lower(), ".wav")
            self.convert(target, sources)
            for name, _, _ in KINDS:
                with self.subTest(target=target, kind=name):
                    source = sources[name]
                    out = os.path.splitext(source)[0] + extension
                    rate = int(probe(source)["stream"]["sample_rate"])
                    dst = probe(out)["stream"]
                    self.assertEqual(int(dst["sample_rate"]), rate)
                    expected = source_frames(source)
                    got = decoded_samples(out)
                    if target == "MP3":
                        self.assertGreaterEqual(got, expected)
                        self.assertLess(got, expected + 2 * MP3_FRAME)
                    elif target == "OGG":
                        self.assertLessEqual(abs(got - expected), VORBIS_LONG_BLOCK)
                    else:
                        self.assertGreaterEqual(got, expected)
                        self.assertLess(got, expected + wma_frame(rate))


if __name__ == "__main__":
    unittest.main()
