"""CD tracks ripped from CD images made here (raw 2352-byte sectors of sox tones with a cue
sheet), through the listing of CD mode and the batch with CDMode set (the rip_cd test
tool), into every target: judged by ffprobe, ffmpeg and sox."""
import math
import os

from support import BIN_DIR, TOOLS_DIR, TempDirTestCase, decoded_samples, run, sound_of

SECTOR = 2352
SAMPLES_PER_SECTOR = SECTOR // 4
# How far a decoder's length may stray from the track's: one encoder frame (a WMA frame, a
# long Vorbis block); for MP3, whose results carry no gapless information without VBR, the
# encoder's delay and the padding of its last frame, together less than two frames.
FRAME = {"WAV": 0, "MP3": 2 * 1152, "WMA": 2048, "OGG": 2048}


def make_cd_image(folder, tracks, name="disc"):
    """A .bin of the tracks one after the other and its cue sheet; each track is (sectors,
    frequency), a frequency of None making a data track. Returns the cue sheet's path and
    the raw bytes of each track."""
    cue = [f'FILE "{name}.bin" BINARY']
    contents, start = [], 0
    for number, (sectors, frequency) in enumerate(tracks, 1):
        if frequency is None:
            data = b"\x5a" * (sectors * SECTOR)
        else:
            raw = os.path.join(folder, "track.raw")
            run(["sox", "-r", "44100", "-c", "2", "-n", "-b", "16", "-e", "signed", "-L", "-t", "raw",
                 raw, "synth", f"{sectors * SAMPLES_PER_SECTOR}s", "sine", str(frequency), "vol", "0.5"])
            with open(raw, "rb") as f:
                data = f.read()
            os.remove(raw)
        kind = "AUDIO" if frequency else "MODE1/2352"
        cue += [f"  TRACK {number:02d} {kind}",
                f"    INDEX 01 {start // 4500:02d}:{start // 75 % 60:02d}:{start % 75:02d}"]
        contents.append(data)
        start += sectors
    with open(os.path.join(folder, name + ".bin"), "wb") as f:
        f.write(b"".join(contents))
    cue_path = os.path.join(folder, name + ".cue")
    with open(cue_path, "w") as f:
        f.write("\n".join(cue) + "\n")
    return cue_path, contents


def track_wav(folder, data, name):
    """One track's raw bytes as a WAV file, for sox to measure."""
    path = os.path.join(folder, name)
    run(["sox", "-t", "raw", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", "-",
         path], input=data.decode("latin-1"), encoding="latin-1")
    return path


class CDTracksIntoEveryTarget(TempDirTestCase):
    def rip(self, image, target, dest, *retitles):
        os.makedirs(dest, exist_ok=True)
        env_dir = os.path.join(self.dir, "settings")
        os.makedirs(env_dir, exist_ok=True)
        # The OGG target loads its encoder module from the program folder or the library path.
        env = dict(os.environ, LD_LIBRARY_PATH=BIN_DIR)
        return run([os.path.join(TOOLS_DIR, "rip_cd"), env_dir, image, target, dest, *retitles],
                   env=env).stderr

    def test_three_tracks_become_files_named_after_their_rows(self):
        image, tracks = make_cd_image(self.dir, [(150, 440), (113, 660), (225, 880)])
        titles = ["Track 01", 'Side "B": a/b?', "Track 03"]
        names = ["Track 01", "Side _B__ a_b_", "Track 03"]
        for target, frame in FRAME.items():
            with self.subTest(target=target):
                dest = self.path("out-" + target)
                messages = self.rip(image, target, dest, "1=" + titles[1])
                self.assertEqual(messages, "Job's Done!\n")
                ext = "." + target.lower()
                self.assertEqual(sorted(os.listdir(dest)), sorted(n + ext for n in names))
                for number, (name, data) in enumerate(zip(names, tracks)):
                    out = os.path.join(dest, name + ext)
                    expected = len(data) // 4
                    if target == "WAV":
                        with open(out, "rb") as f:
                            self.assertEqual(f.read()[44:], data, name)
                    got = decoded_samples(out)
                    self.assertLessEqual(abs(got - expected), frame, f"{name}: {got} of {expected}")
                    src_rms, src_freq = sound_of(track_wav(self.dir, data, f"src{number}.wav"), self.dir)
                    out_rms, out_freq = sound_of(out, self.dir)
                    self.assertLessEqual(abs(20 * math.log10(out_rms / src_rms)), 1.0, name)
                    self.assertLessEqual(abs(out_freq - src_freq), 0.02 * src_freq, name)
