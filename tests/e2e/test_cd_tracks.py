"""Mode "r" of the built program on CD images made here (raw 2352-byte sectors of sox tones
with a cue sheet): the tracks listed in the main window, a row retitled in the tag editor,
and Convert into every target, judged by ffprobe, ffmpeg, sox and mutagen."""
import math
import os
import shutil
import subprocess

from support import (TOOLS_DIR, ProgramCopy, TempDirTestCase, decoded_samples, mutagen_tags, run,
                     sound_of)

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


TARGETS = ["WAV", "MP3", "WMA", "OGG"]
# What the tag editor shows for a row's genre box position; -1 leaves it empty.
NO_GENRE = "-1"


class CDTracksIntoEveryTarget(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)
        # The scripted user starts from the program folder, as the program does.
        self.driver = os.path.join(self.program.folder, "drive_main_window")
        shutil.copy(os.path.join(TOOLS_DIR, "drive_main_window"), self.driver)

    def rip(self, image, target, dest, retitles=()):
        """Starts as "sonivert r IMAGE", retitles rows ((row, title, artist) ...) in the tag
        editor, converts every row into dest; returns the messages shown, in order."""
        args = [self.driver, "r", image, str(TARGETS.index(target)), dest]
        for row, title, artist in retitles:
            args += [str(row), title, "", artist, "", NO_GENRE, ""]
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        result = subprocess.run(args, capture_output=True, text=True, timeout=600, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Each box echoes as its caption and text; Qt's own warnings are left out.
        lines = [line for line in result.stderr.splitlines()
                 if not line.startswith(("QStandardPaths:", "This plugin"))]
        return "\n".join(lines).replace("Sonivert 2003: ", "") + "\n"

    def test_three_tracks_become_files_named_after_their_rows(self):
        image, tracks = make_cd_image(self.dir, [(150, 440), (113, 660), (225, 880)])
        title = 'Side "B": a/b?'
        names = ["Track 01", "Side _B__ a_b_", "Track 03"]
        for target, frame in FRAME.items():
            with self.subTest(target=target):
                dest = self.path("out-" + target)
                messages = self.rip(image, target, dest, [(1, title, "The Band")])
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
                # The retitled row's texts travel into the tags of the targets that carry them.
                tags = mutagen_tags(os.path.join(dest, names[1] + ext))
                expected_tags = {"MP3": {"TIT2": [title], "TPE1": ["The Band"]},
                                 "WMA": {"Title": [title], "Author": ["The Band"]},
                                 "OGG": {"title": [title], "artist": ["The Band"]}}.get(target, {})
                self.assertEqual({k: tags[k] for k in expected_tags if k in tags}, expected_tags)

    def test_an_unreadable_track_is_reported_and_removed_and_the_next_goes_on(self):
        image, tracks = make_cd_image(self.dir, [(100, 440), (120, 660), (60, 880), (50, 990)])
        # The .bin ends 40 sectors into the second track: the rest of the disc cannot be read,
        # and the third and fourth tracks lie wholly past its end.
        with open(self.path("disc.bin"), "r+b") as f:
            f.truncate(140 * SECTOR)
        for target in FRAME:
            with self.subTest(target=target):
                dest = self.path("out-" + target)
                messages = self.rip(image, target, dest)
                self.assertEqual(messages, "These files could not be converted:\n"
                                 "Track 02: A sector of the CD could not be read.\n"
                                 "Track 03: A sector of the CD could not be read.\n"
                                 "Track 04: A sector of the CD could not be read.\n"
                                 "Job's Done!\n")
                ext = "." + target.lower()
                # No partial result is left behind, under any name.
                self.assertEqual(os.listdir(dest), ["Track 01" + ext])
                self.assertLessEqual(abs(decoded_samples(os.path.join(dest, "Track 01" + ext)) -
                                         len(tracks[0]) // 4), FRAME[target])

    def test_a_data_track_converts_nothing_and_says_so(self):
        image, _ = make_cd_image(self.dir, [(75, 440), (75, None)])
        dest = self.path("out")
        messages = self.rip(image, "WAV", dest)
        self.assertEqual(messages, "These files could not be converted:\n"
                         "Track 02: It is a data track, which holds no audio.\nJob's Done!\n")
        self.assertEqual(os.listdir(dest), ["Track 01.wav"])
