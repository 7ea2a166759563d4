"""The MPEG audio reader and its ID3v1/ID3v2 tag readers on files that other programs
made: lame encodes, id3v2, mid3v2 and mutagen tag, ffprobe and mutagen judge."""
import json
import os
import shutil
import unittest

import mutagen
import mutagen.id3 as id3

from support import TempDirTestCase, make_mp3, probe, run, tool


def probe_mpeg(path):
    return json.loads(tool("probe_mpeg", path))


def ffprobe_seconds(path):
    return float(probe(path)["format"]["duration"])


def mutagen_v1(path):
    """The ID3v1 block as mutagen parses it: frame id -> text."""
    with open(path, "rb") as f:
        f.seek(-128, os.SEEK_END)
        frames = id3.ParseID3v1(f.read(128))
    return {key: (frame.genres[0] if key == "TCON" else str(frame)) for key, frame in frames.items()}


def first_text(tags, frame_id):
    frames = tags.getall(frame_id)
    if not frames:
        return ""
    frame = frames[0]
    return frame.url if frame_id == "WXXX" else str(frame.text[0])


class DurationTest(TempDirTestCase):
    """Play time within 1 % of ffprobe's for the kinds of MP3 that lame makes."""

    CASES = [
        # name, input rate, channels, lame options, VBR header expected
        ("cbr-128-stereo", 44100, 2, ["-b", "128"], False),
        ("cbr-64-mono", 44100, 1, ["-b", "64", "-m", "m"], False),
        ("cbr-mpeg2", 22050, 2, ["-b", "64"], False),
        ("cbr-mpeg25", 11025, 1, ["-b", "16", "-m", "m"], False),
        ("vbr-v4-stereo", 44100, 2, ["-V", "4"], True),
        ("vbr-v4-mono", 44100, 1, ["-V", "4", "-m", "m"], True),
        ("vbr-v4-mpeg2", 22050, 2, ["-V", "4"], True),
        ("vbr-v4-mpeg2-mono", 22050, 1, ["-V", "4", "-m", "m"], True),
        ("abr-96", 44100, 2, ["--abr", "96"], True),
    ]

    def test_duration_matches_ffprobe(self):
        for name, rate, channels, options, vbr in self.CASES:
            with self.subTest(name):
                path = make_mp3(self.path(name + ".mp3"), seconds=12, rate=rate, channels=channels, extra=options)
                info = probe_mpeg(path)
                self.assertTrue(info["valid"], info)
                self.assertEqual(info["sample_rate"], int(probe(path)["stream"]["sample_rate"]))
                self.assertEqual(info["vbr"]["found"], vbr)
                self.assertAlmostEqual(info["duration"], ffprobe_seconds(path), delta=0.01 * ffprobe_seconds(path))
                if not vbr:
                    self.assertEqual(info["bitrate"], int(options[1]))

    def test_files_that_are_not_mpeg_audio_are_not_valid(self):
        with open(self.path("noise.mp3"), "wb") as f:
            f.write(bytes(range(256)) * 40)
        wav = self.path("tone.wav")
        run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "1", "sine", "440"])
        for path in (self.path("noise.mp3"), wav, self.path("missing.mp3")):
            with self.subTest(os.path.basename(path)):
                info = probe_mpeg(path)
                self.assertFalse(info["valid"])
                self.assertEqual(info["duration"], 0)


class TagTest(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.source = make_mp3(self.path("source.mp3"), seconds=6, extra=["-V", "4"])
        self.seconds = ffprobe_seconds(self.source)

    def copy(self, name):
        path = self.path(name)
        shutil.copy(self.source, path)
        return path

    def assert_audio_unchanged(self, info):
        self.assertTrue(info["valid"], info)
        self.assertAlmostEqual(info["duration"], self.seconds, delta=0.01 * self.seconds)

    def assert_v2_matches_mutagen(self, path, info, genre):
        tags = id3.ID3(path)
        v2 = info["id3v2"]
        self.assertTrue(v2["found"])
        self.assertEqual(v2["version"], tags.version[1])
        self.assertEqual(v2["size"], tags.size)
        self.assertEqual(v2["title"], first_text(tags, "TIT2"))
        self.assertEqual(v2["artist"], first_text(tags, "TPE1"))
        self.assertEqual(v2["album"], first_text(tags, "TALB"))
        self.assertEqual(v2["track_text"], first_text(tags, "TRCK"))
        self.assertEqual(v2["track"], int(first_text(tags, "TRCK").split("/")[0]))
        self.assertEqual(v2["year"], str(tags.getall("TDRC")[0].text[0])[:4])
        self.assertEqual(v2["comment"], first_text(tags, "COMM"))
        self.assertEqual(v2["genre"], genre)

    def test_id3v2_tool_tags_version_23_and_id3v1(self):
        path = self.copy("id3v2.mp3")
        run(["id3v2", "-t", "A Title", "-a", "An Artist", "-A", "An Album", "-y", "2003", "-g", "17",
             "-T", "5/12", "-c", "desc:A comment:eng", path])
        info = probe_mpeg(path)
        self.assert_audio_unchanged(info)
        # id3v2 writes the genre as "(17)"; the reader keeps only what follows the number,
        # where mutagen names the genre ("Rock").
        self.assert_v2_matches_mutagen(path, info, genre="")
        v1 = info["id3v1"]
        expected = mutagen_v1(path)
        self.assertTrue(v1["found"])
        self.assertEqual(v1["version"], 2)
        self.assertEqual([v1["title"], v1["artist"], v1["album"], v1["year"], v1["comment"], str(v1["track"])],
                         [expected[k] for k in ("TIT2", "TPE1", "TALB", "TDRC", "COMM", "TRCK")])
        self.assertEqual(v1["genre_name"], expected["TCON"])

    def test_mid3v2_writes_version_24_utf8_frames_which_are_passed_over(self):
        path = self.copy("mid3v2.mp3")
        run(["mid3v2", "-t", "Tïtle ÿ", "-a", "Artist", "-A", "Album", "-y", "2003", "-g", "Rock", "-T", "5/12", path])
        info = probe_mpeg(path)
        self.assert_audio_unchanged(info)
        tags = id3.ID3(path)
        self.assertEqual(tags.getall("TIT2")[0].encoding, id3.Encoding.UTF8)
        v2 = info["id3v2"]
        self.assertEqual((v2["found"], v2["version"], v2["size"]), (True, 4, tags.size))
        self.assertEqual([v2[k] for k in ("title", "artist", "album", "year", "genre", "track_text")], [""] * 6)
        self.assertFalse(info["id3v1"]["found"])

    def write_with_mutagen(self, path, version, encoding, texts):
        tags = id3.ID3()
        tags.add(id3.TIT2(encoding=encoding, text=texts["title"]))
        tags.add(id3.TPE1(encoding=encoding, text=texts["artist"]))
        tags.add(id3.TALB(encoding=encoding, text=texts["album"]))
        tags.add(id3.TRCK(encoding=encoding, text="7/9"))
        tags.add(id3.TDRC(encoding=encoding, text="2003-05-01"))
        tags.add(id3.TCON(encoding=encoding, text="Rock"))
        tags.add(id3.COMM(encoding=encoding, lang="eng", desc=texts["description"], text=texts["comment"]))
        tags.add(id3.TCOM(encoding=encoding, text=texts["composer"]))
        tags.add(id3.TENC(encoding=encoding, text="LAME"))
        tags.add(id3.TCOP(encoding=encoding, text="2003 Someone"))
        tags.add(id3.TLAN(encoding=encoding, text="eng"))
        tags.add(id3.WXXX(encoding=encoding, desc=texts["description"], url="http://example.com/a"))
        tags.save(path, v2_version=version)

    def test_mutagen_tags_in_latin1_and_utf16_read_like_mutagen(self):
        latin1 = {"title": "Café ÿ", "artist": "Björk ÿ", "album": "Ålbum", "description": "d",
                  "comment": "A comment of more than 127 bytes: " + "x" * 120, "composer": "Dvořák"[:3]}
        utf16 = {"title": "Ωμέγα ÿ ǿ \U0001F3B5", "artist": "Чайковский", "album": "日本語",
                 "description": "δ", "comment": "Übergröße " + "ü" * 150, "composer": "Dvořák"}
        for version in (3, 4):
            for encoding, texts in ((id3.Encoding.LATIN1, latin1), (id3.Encoding.UTF16, utf16)):
                with self.subTest(version=version, encoding=encoding):
                    path = self.copy(f"mutagen-{version}-{int(encoding)}.mp3")
                    self.write_with_mutagen(path, version, encoding, texts)
                    info = probe_mpeg(path)
                    self.assert_audio_unchanged(info)
                    self.assert_v2_matches_mutagen(path, info, genre="Rock")
                    tags = id3.ID3(path)
                    v2 = info["id3v2"]
                    self.assertEqual(v2["composer"], first_text(tags, "TCOM"))
                    self.assertEqual(v2["encoder"], first_text(tags, "TENC"))
                    self.assertEqual(v2["copyright"], first_text(tags, "TCOP"))
                    self.assertEqual(v2["language"], first_text(tags, "TLAN"))
                    self.assertEqual(v2["link"], first_text(tags, "WXXX"))


class SaveTagTest(TempDirTestCase):
    def save(self, path, title, artist, album, year, comment, genre, track=0):
        tool("save_id3v1", path, title, artist, album, year, comment, genre, track)

    def test_saved_tag_reads_back_in_mutagen(self):
        cases = [
            ("plain", ["Title", "Artist", "Album", "2003", "A comment", 17, 0]),
            ("latin1-and-track", ["Café Ünïcödé", "Björk", "Ålbum ÿ", "1999", "Kommentar", 147, 12]),
            ("cut-to-width", ["T" * 29 + "é" + "xyz", "A" * 31, "B" * 30, "20031", "C" * 30, 0, 0]),
        ]
        for name, (title, artist, album, year, comment, genre, track) in cases:
            with self.subTest(name):
                path = make_mp3(self.path(name + ".mp3"), seconds=1)
                size = os.path.getsize(path)
                self.save(path, title, artist, album, year, comment, genre, track)
                self.assertEqual(os.path.getsize(path), size + 128)
                tags = mutagen.File(path).tags
                # A comment of 30 characters fills the field; mutagen reads only 29 of them,
                # as it always takes the 30th byte for the track number's zero marker.
                width = 28 if track else 29
                self.assertEqual(str(tags["TIT2"]), title[:30])
                self.assertEqual(str(tags["TPE1"]), artist[:30])
                self.assertEqual(str(tags["TALB"]), album[:30])
                self.assertEqual(str(tags["TDRC"]), year[:4])
                self.assertEqual(str(tags.getall("COMM")[0]), comment[:width])
                self.assertEqual(tags["TCON"].genres, [probe_mpeg(path)["id3v1"]["genre_name"]])
                if track:
                    self.assertEqual(str(tags["TRCK"]), str(track))
                # Saving again replaces the tag in place.
                self.save(path, "Second", "", "", "", "", 0)
                self.assertEqual(os.path.getsize(path), size + 128)
                self.assertEqual(str(mutagen.File(path).tags["TIT2"]), "Second")

    def test_saved_tag_replaces_the_one_id3v2_wrote(self):
        path = make_mp3(self.path("tagged.mp3"), seconds=1)
        run(["id3v2", "-1", "-t", "Old", "-a", "Old artist", path])
        size = os.path.getsize(path)
        self.save(path, "New", "New artist", "", "", "", 0)
        self.assertEqual(os.path.getsize(path), size)
        self.assertEqual(mutagen_v1(path)["TIT2"], "New")
        self.assertEqual(mutagen_v1(path)["TPE1"], "New artist")


if __name__ == "__main__":
    unittest.main()
