"""The WAV, WMA and Ogg Vorbis readers and the source inspection on files that peer tools
made (sox, oggenc with vorbiscomment, ffmpeg, lame), judged by ffprobe's durations and
the tags mutagen reads. The probe_inspect tool prints what the program makes of a path."""
import json
import os
import unittest

from support import TempDirTestCase, make_mp3, make_ogg, make_wav, make_wma, mutagen_tags, probe, run, tool

CYRILLIC = "Песня о родине"
CJK = "日本語のタイトル"
EMOJI = "Music 🎵🎶"


def inspect(path):
    """{"info": the TAInfo of InspectSource, "reader": the reader's own view}."""
    return json.loads(tool("probe_inspect", path))


def ffprobe_seconds(path):
    return float(probe(path)["format"]["duration"])


def tag(tags, name):
    """The single value mutagen reads under name (case-insensitive), or ""."""
    values = [v for k, vs in tags.items() if k.lower() == name.lower() for v in vs]
    if len(values) > 1 and len(set(values)) > 1:
        raise AssertionError(f"{name}: several values {values}")
    return values[0] if values else ""


class ReaderCase(TempDirTestCase):
    def assertSecondsClose(self, seconds, path):
        expected = ffprobe_seconds(path)
        self.assertLessEqual(abs(seconds - expected), expected * 0.01,
                             f"{os.path.basename(path)}: {seconds} s against ffprobe's {expected} s")

    def assertRecord(self, info, path, seconds, title, album="", artist="", comment="", genre="",
                     year=""):
        """Every field of the record as the inspection must fill it."""
        self.assertEqual(info["Path"], path)
        self.assertAlmostEqual(info["Duration"], seconds / 60, places=5)
        self.assertEqual((info["Title"], info["Album"], info["Artist"], info["Comment"],
                          info["Genre"], info["Year"]),
                         (title, album, artist, comment, genre, year))


class WavFiles(ReaderCase):
    def test_sox_files_of_every_width_and_layout(self):
        for bits in (8, 16):
            for channels in (1, 2):
                for rate in (8000, 22050, 44100):
                    with self.subTest(bits=bits, channels=channels, rate=rate):
                        path = make_wav(self.path(f"tone{bits}-{channels}-{rate}.wav"), rate=rate,
                                        channels=channels, bits=bits, seconds=2.5)
                        stream = probe(path)["stream"]
                        result = inspect(path)
                        reader = result["reader"]
                        self.assertTrue(reader["valid"])
                        self.assertEqual(reader["channels"], int(stream["channels"]))
                        self.assertEqual(reader["sample_rate"], int(stream["sample_rate"]))
                        self.assertEqual(reader["bits"], int(stream["bits_per_sample"]))
                        self.assertEqual(reader["file_size"], os.path.getsize(path))
                        self.assertSecondsClose(reader["seconds"], path)
                        # A WAV file gives no texts, only its name as title.
                        self.assertRecord(result["info"], path, reader["seconds"],
                                          f"tone{bits}-{channels}-{rate}")

    def test_other_files_named_wav_are_not_valid(self):
        path = self.path("disguised.wav")
        os.rename(make_ogg(self.path("disguised.ogg")), path)
        result = inspect(path)
        self.assertFalse(result["reader"]["valid"])
        self.assertRecord(result["info"], path, 0, "disguised")


def make_tagged_ogg(path, comments, **kwargs):
    make_ogg(path, **kwargs)
    args = []
    for name, value in comments.items():
        args += ["-t", f"{name}={value}"]
    # -R: the values are UTF-8 already, whatever the locale.
    run(["vorbiscomment", "-R", "-w", *args, path])
    return path


class OggFiles(ReaderCase):
    COMMENTS = [
        {"TITLE": "Plain Title", "ARTIST": "Plain Artist", "ALBUM": "Plain Album", "DATE": "2003",
         "GENRE": "Pop", "COMMENT": "Plain comment"},
        {"TITLE": CYRILLIC, "ARTIST": CJK, "ALBUM": EMOJI, "DATE": "1999-12-31",
         "GENRE": "Ёлочная музыка", "COMMENT": "コメント 🎼"},
        {"title": "lower-case names", "Artist": "Mixed Case", "album": "x"},
    ]

    def test_oggenc_files_with_vorbiscomment_tags(self):
        shapes = [dict(seconds=1.0, rate=44100, channels=2), dict(seconds=3.3, rate=22050, channels=1),
                  dict(seconds=7.0, rate=48000, channels=2, extra=("-q", "8"))]
        for k, (comments, shape) in enumerate(zip(self.COMMENTS, shapes)):
            with self.subTest(comments=comments, shape=shape):
                path = make_tagged_ogg(self.path(f"song{k}.ogg"), comments, **shape)
                stream = probe(path)["stream"]
                tags = mutagen_tags(path)
                result = inspect(path)
                reader = result["reader"]
                self.assertTrue(reader["valid"])
                self.assertEqual(reader["channels"], int(stream["channels"]))
                self.assertEqual(reader["sample_rate"], int(stream["sample_rate"]))
                self.assertSecondsClose(reader["seconds"], path)
                expected_bitrate = os.path.getsize(path) * 8 / 1000 / reader["seconds"]
                self.assertLessEqual(abs(reader["bitrate"] - expected_bitrate), 0.5)
                texts = {name: tag(tags, name) for name in
                         ("title", "artist", "album", "date", "genre", "comment")}
                self.assertEqual({name: reader[name] for name in texts}, texts)
                self.assertRecord(result["info"], path, reader["seconds"], texts["title"] or f"song{k}",
                                  texts["album"], texts["artist"], texts["comment"], texts["genre"],
                                  texts["date"])

    def test_performer_and_description_stand_in(self):
        path = make_tagged_ogg(self.path("stand-in.ogg"),
                               {"PERFORMER": "The Band", "DESCRIPTION": "Liner notes"})
        info = inspect(path)["info"]
        self.assertEqual((info["Artist"], info["Comment"], info["Title"]),
                         ("The Band", "Liner notes", "stand-in"))

    def test_missing_and_damaged_files_give_the_name_only(self):
        good = make_ogg(self.path("good.ogg"), seconds=2.0)
        with open(good, "rb") as f:
            data = f.read()
        damaged = self.path("damaged.ogg")
        with open(damaged, "wb") as f:
            f.write(data[:4] + b"\xff" * 200 + data[204:])
        for path, title in ((self.path("gone.ogg"), "gone"), (damaged, "damaged")):
            with self.subTest(path=path):
                result = inspect(path)
                self.assertFalse(result["reader"]["valid"])
                self.assertRecord(result["info"], path, 0, title)
        self.assertIn("error", inspect(self.path("gone.ogg"))["reader"])


class WmaFiles(ReaderCase):
    TAGS = [
        {"title": "Plain Title", "artist": "Plain Artist", "album": "Plain Album",
         "WM/Year": "2003", "genre": "Pop", "comment": "Plain comment"},
        {"title": CYRILLIC, "artist": CJK, "album": EMOJI, "WM/Year": "1999",
         "genre": "Ёлочная музыка", "comment": "コメント 🎼"},
        {"title": "Only a title"},
    ]
    # Where mutagen reads each of the program's texts.
    MUTAGEN_NAMES = {"title": "Title", "artist": "Author", "album": "WM/AlbumTitle",
                     "year": "WM/Year", "genre": "WM/Genre", "comment": "Description"}

    def test_ffmpeg_files_with_tags(self):
        shapes = [dict(seconds=1.0, rate=44100, channels=2), dict(seconds=4.5, rate=22050, channels=1),
                  dict(seconds=12.0, rate=48000, channels=2)]
        for k, (metadata, shape) in enumerate(zip(self.TAGS, shapes)):
            with self.subTest(metadata=metadata, shape=shape):
                path = make_wma(self.path(f"song{k}.wma"), metadata=metadata, **shape)
                tags = mutagen_tags(path)
                result = inspect(path)
                reader = result["reader"]
                self.assertTrue(reader["valid"])
                self.assertSecondsClose(reader["seconds"], path)
                texts = {name: tag(tags, key) for name, key in self.MUTAGEN_NAMES.items()}
                self.assertEqual({name: reader[name] for name in texts}, texts)
                self.assertRecord(result["info"], path, reader["seconds"], texts["title"],
                                  texts["album"], texts["artist"], texts["comment"], texts["genre"],
                                  texts["year"])

    def test_texts_keep_their_first_250_characters(self):
        title = "Ж" * 150 + "🎵" * 150
        path = make_wma(self.path("long.wma"), metadata={"title": title})
        self.assertEqual(tag(mutagen_tags(path), "Title"), title)
        result = inspect(path)
        self.assertEqual(result["reader"]["title"], title[:250])
        self.assertEqual(result["info"]["Title"], title[:250])

    def test_other_files_named_wma_are_not_valid(self):
        path = self.path("disguised.wma")
        os.rename(make_wav(self.path("disguised.wav")), path)
        result = inspect(path)
        self.assertFalse(result["reader"]["valid"])
        self.assertRecord(result["info"], path, 0, "disguised")


class InspectFolder(ReaderCase):
    """One folder of sources of every kind, each inspected as the main window would."""

    def test_every_field_of_every_kind(self):
        wav = make_wav(self.path("01 Intro.wav"), seconds=2.0)
        ogg = make_tagged_ogg(self.path("02 Song.ogg"),
                              {"TITLE": "  " + CYRILLIC + "  ", "ARTIST": CJK, "ALBUM": "Album",
                               "DATE": "2003", "GENRE": "Folk", "COMMENT": EMOJI}, seconds=3.0)
        wma = make_wma(self.path("03 Song.wma"), seconds=4.0,
                       metadata={"title": "Windows Title", "artist": "Artist", "album": "Album",
                                 "WM/Year": "2001", "genre": "Rock", "comment": "Comment"})
        v2_only = make_mp3(self.path("04 Song.mp3"), seconds=5.0,
                           extra=("--id3v2-only", "--tt", CYRILLIC, "--ta", "Артист", "--tl", "Альбом",
                                  "--ty", "2004", "--tg", "Rock", "--tc", "Комментарий"))
        # Both tags: the ID3v1 tag wins, and it holds only the first 30 characters.
        both = make_mp3(self.path("05 Both Tags.mp3"), seconds=5.0,
                        extra=("--add-id3v2", "--tt", "A Title Much Longer Than Thirty Characters",
                               "--ta", "Art", "--tl", "Alb", "--ty", "2005", "--tg", "Jazz",
                               "--tc", "Cmt"))
        no_tags = make_mp3(self.path("06 Plain.mp3"), seconds=5.0)
        notes = self.path("07 notes.txt")
        with open(notes, "w") as f:
            f.write("not audio")

        records = {path: inspect(path) for path in (wav, ogg, wma, v2_only, both, no_tags, notes)}
        for path, result in records.items():
            if path != notes:
                self.assertSecondsClose(result["reader"]["seconds"], path)

        def seconds(path):
            return records[path]["reader"]["seconds"]

        self.assertRecord(records[wav]["info"], wav, seconds(wav), "01 Intro")
        self.assertRecord(records[ogg]["info"], ogg, seconds(ogg), CYRILLIC, "Album", CJK, EMOJI,
                          "Folk", "2003")
        self.assertRecord(records[wma]["info"], wma, seconds(wma), "Windows Title", "Album", "Artist",
                          "Comment", "Rock", "2001")
        v2_tags = mutagen_tags(v2_only)
        self.assertRecord(records[v2_only]["info"], v2_only, seconds(v2_only), tag(v2_tags, "TIT2"),
                          tag(v2_tags, "TALB"), tag(v2_tags, "TPE1"), tag(v2_tags, "COMM::eng"),
                          tag(v2_tags, "TCON"), "2004")
        self.assertRecord(records[both]["info"], both, seconds(both),
                          "A Title Much Longer Than Thirt", "Alb", "Art", "Cmt", "Jazz", "2005")
        self.assertRecord(records[no_tags]["info"], no_tags, seconds(no_tags), "06 Plain")
        self.assertRecord(records[notes]["info"], notes, 0, "07 notes")
        self.assertEqual(records[notes]["reader"], {})


if __name__ == "__main__":
    unittest.main()
