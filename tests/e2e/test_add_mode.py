"""Mode "a" of the built program: the hand-off list in the main window, rows edited through
the tag editor, and Convert into every target. The results are judged by ffprobe, ffmpeg's
decode and mutagen."""
import os
import shutil
import subprocess

import mutagen.id3

from support import (TOOLS_DIR, ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_ogg,
                     make_wav, make_wma, mutagen_tags, sha256)

LOST = "File list is lost. Can not continue."
SAME_FORMAT = "File can't be converted to a format of its own"
TARGETS = ["WAV", "MP3", "WMA", "OGG"]
GENRES = [(17, "Rock"), (8, "Jazz"), (81, "Folk/Rock"), (0, "Blues")]  # position, name


def edits_of(row):
    """The texts typed into the tag editor for one row, and the genre chosen there."""
    position, name = GENRES[row]
    return {"title": f"Edited Title {row} é", "album": f"Edited Album {row}",
            "artist": f"Edited Artist {row}", "comment": f"Edited Comment {row}",
            "genre_position": position, "genre": name, "year": f"19{80 + row}"}


def id3v1_of(path):
    with open(path, "rb") as f:
        f.seek(-128, os.SEEK_END)
        frames = mutagen.id3.ParseID3v1(f.read(128))
    return {key: str(frame) for key, frame in (frames or {}).items()}


class AddMode(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.program = ProgramCopy(self.dir)
        # The scripted user starts from the program folder, as the program does.
        self.driver = os.path.join(self.program.folder, "drive_main_window")
        shutil.copy(os.path.join(TOOLS_DIR, "drive_main_window"), self.driver)

    def make_sources(self, folder):
        """One source of each kind, 1 s long; row order WAV, MP3, WMA, OGG."""
        os.makedirs(folder, exist_ok=True)
        return [make_wav(os.path.join(folder, "a_wav.wav")),
                make_mp3(os.path.join(folder, "b_mp3.mp3")),
                make_wma(os.path.join(folder, "c_wma.wma")),
                make_ogg(os.path.join(folder, "d_ogg.ogg"))]

    def drive(self, target, location, rows):
        args = [self.driver, "a", str(TARGETS.index(target)), location]
        for row in range(rows):
            e = edits_of(row)
            args += [str(row), e["title"], e["album"], e["artist"], e["comment"],
                     str(e["genre_position"]), e["year"]]
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SONIVERT_MESSAGE_TIMEOUT="0")
        result = subprocess.run(args, capture_output=True, text=True, timeout=600, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def assert_edited_tags(self, target, out, row):
        e = edits_of(row)
        if target == "MP3":
            self.assertEqual(id3v1_of(out), {
                "TIT2": e["title"], "TPE1": e["artist"], "TALB": e["album"], "TDRC": e["year"],
                "COMM": e["comment"], "TCON": str(e["genre_position"])})
        elif target == "WMA":
            self.assertEqual(mutagen_tags(out), {
                "Title": [e["title"]], "Author": [e["artist"]], "Description": [e["comment"]],
                "WM/AlbumTitle": [e["album"]], "WM/Genre": [e["genre"]], "WM/Year": [e["year"]]})
        elif target == "OGG":
            # Vorbis comments carry no year.
            self.assertEqual(mutagen_tags(out), {
                "title": [e["title"]], "artist": [e["artist"]], "album": [e["album"]],
                "comment": [e["comment"]], "genre": [e["genre"]], "encoder": ["Sonivert 2003"]})

    def assert_same_length(self, source, out):
        # Within two MP3 frames (encoder delay and padding) of the source's length.
        self.assertLessEqual(abs(decoded_samples(out) - decoded_samples(source)), 2 * 1152, out)

    def test_edited_rows_reach_every_target(self):
        sources = self.make_sources(self.path("src"))
        for target in TARGETS:
            with self.subTest(target=target):
                self.program.write_handoff("NA", sources)
                # A typed folder one level below an existing one: Convert creates it.
                out_dir = self.path(f"out-{target}")
                result = self.drive(target, out_dir, len(sources))
                self.assertIn("Job's Done!", result.stderr)
                own = [s for s in sources if s.endswith("." + target.lower())]
                self.assertIn(f"{SAME_FORMAT}\n{own[0]}\n", result.stderr)
                self.assertEqual(len(os.listdir(out_dir)), 3)
                for row, source in enumerate(sources):
                    if source in own:
                        continue
                    name = os.path.splitext(os.path.basename(source))[0] + "." + target.lower()
                    out = os.path.join(out_dir, name)
                    self.assert_same_length(source, out)
                    self.assert_edited_tags(target, out, row)
                # The batch deletes the hand-off list.
                self.assertFalse(self.program.handoff_exists())

    def test_replace_leaves_only_complete_results(self):
        sources = self.make_sources(self.path("src"))
        lengths = {source: decoded_samples(source) for source in sources}
        self.program.write_handoff("MP3", sources)
        result = self.drive("OGG", "replace", len(sources))
        self.assertIn("Job's Done!", result.stderr)
        for row, source in enumerate(sources):
            if source.endswith(".ogg"):
                # Removed from the batch by the same-format check: kept as it was.
                self.assertTrue(os.path.exists(source))
                continue
            self.assertFalse(os.path.exists(source), source)
            out = os.path.splitext(source)[0] + ".ogg"
            self.assertLessEqual(abs(decoded_samples(out) - lengths[source]), 2 * 1152, out)
            self.assert_edited_tags("OGG", out, row)

    def test_a_lost_list_ends_the_program(self):
        cases = [("a missing list", None, [LOST]),
                 ("an empty list", b"", ["Please choose a supported audio file first.", LOST])]
        for name, content, messages in cases:
            with self.subTest(name):
                fns = os.path.join(self.program.folder, "fns")
                if content is not None:
                    with open(fns, "wb") as f:
                        f.write(content)
                elif os.path.exists(fns):
                    os.remove(fns)
                result = self.program.run("A", timeout=60)
                self.assertEqual(result.returncode, 0)
                shown = [line.split(": ", 1)[1] for line in result.stderr.splitlines()
                         if line.startswith("Sonivert 2003: ")]
                self.assertEqual(shown, messages)
                # The program never writes the list, and an empty one stays.
                self.assertEqual(os.path.exists(fns), content is not None)

    def test_replace_keeps_a_source_whose_result_cannot_be_written(self):
        sources = self.make_sources(self.path("src"))
        digests = {source: sha256(source) for source in sources}
        # A folder stands where the MP3 source's result must go: its result can never be
        # given its name, so the MP3 source must stay as it was while the others are replaced.
        blocked = os.path.join(self.path("src"), "b_mp3.ogg")
        os.mkdir(blocked)
        self.program.write_handoff("NA", sources)
        result = self.drive("OGG", "replace", 0)
        self.assertIn("These files could not be converted:\n" + sources[1] + ": Cannot ",
                      result.stderr)
        self.assertIn("Job's Done!", result.stderr)
        self.assertEqual(sha256(sources[1]), digests[sources[1]])
        self.assertTrue(os.path.isdir(blocked))
        self.assertEqual(sorted(os.listdir(self.path("src"))),
                         ["a_wav.ogg", "b_mp3.mp3", "b_mp3.ogg", "c_wma.ogg", "d_ogg.ogg"])
        self.assertEqual(sha256(sources[3]), digests[sources[3]])
