// TLameCoder: its settings and file lists, and its encoding run over real WAV sources
// (events in order, chunk sizes, abort, the error texts, the VBR header).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Mp3FrameWalk.h"
#include "bindings/BassHandles.h"
#include "lamecoder/LameCoder.h"
#include "test_support.h"

// LameVersion is checked only for a major version of at least 3; every other value here is the
// exact default that a new coder starts with.
TEST(LameCoderProperties, NewCoderHasTheDefaults) {
  const TLameCoder coder;
  EXPECT_EQ(coder.SampleRate(), 44100u);
  EXPECT_EQ(coder.Bitrate(), 128u);
  EXPECT_EQ(coder.MaxBitrate(), 320u);
  EXPECT_EQ(coder.Quality(), MPEG_QUALITY::NORMAL_QUALITY);
  EXPECT_EQ(coder.Mode(), TLameMode::STEREO);
  EXPECT_TRUE(coder.CRC());
  EXPECT_FALSE(coder.Private() || coder.Copyright() || coder.Original());
  EXPECT_FALSE(coder.EnableVBR() || coder.WriteVBRHeader());
  EXPECT_EQ(coder.VBRQuality(), 4);
  EXPECT_TRUE(coder.InputFiles().empty() && coder.OutputFiles().empty());
  EXPECT_EQ(coder.DefaultExt(), ".mp3");
  EXPECT_FALSE(coder.CDInput);
  EXPECT_GE(coder.LameVersion().MajorVersion(), 3);
}

// SetInputFiles derives each output name by swapping the extension of the last path part for
// DefaultExt, or by appending it when there is none. So "/music/song.wav" becomes
// "/music/song.mp3", while the dot in the folder "v1.2" is left alone and "track" gains ".mp3".
TEST(LameCoderProperties, InputFilesDeriveOutputFilesWithDefaultExt) {
  TLameCoder coder;
  coder.SetInputFiles({"/music/song.wav", "/music/v1.2/track"});
  const std::vector<std::string> expected = {"/music/song.mp3", "/music/v1.2/track.mp3"};
  EXPECT_EQ(coder.OutputFiles(), expected);
  // Output names are derived only when the inputs are set, so a new DefaultExt reaches only the
  // next SetInputFiles call, as "/a.ogg" becoming "/a.mpa" shows.
  coder.SetDefaultExt(".mpa");
  EXPECT_EQ(coder.OutputFiles(), expected) << "a later extension leaves the names alone";
  coder.SetInputFiles({"/a.ogg"});
  EXPECT_EQ(coder.OutputFiles(), std::vector<std::string>{"/a.mpa"});
  // SetOutputFiles replaces the derived names outright and leaves the input list untouched.
  coder.SetOutputFiles({"/elsewhere/b.mp3"});
  EXPECT_EQ(coder.InputFiles(), std::vector<std::string>{"/a.ogg"});
  EXPECT_EQ(coder.OutputFiles(), std::vector<std::string>{"/elsewhere/b.mp3"});
}

// The link runs one way: switching VBR on or off sets WriteVBRHeader to match, while setting
// WriteVBRHeader alone leaves EnableVBR false.
TEST(LameCoderProperties, EnableVBRCarriesWriteVBRHeaderButNotBack) {
  TLameCoder coder;
  coder.SetEnableVBR(true);
  EXPECT_TRUE(coder.EnableVBR() && coder.WriteVBRHeader());
  coder.SetEnableVBR(false);
  EXPECT_FALSE(coder.EnableVBR() || coder.WriteVBRHeader());
  coder.SetWriteVBRHeader(true);
  EXPECT_TRUE(coder.WriteVBRHeader());
  EXPECT_FALSE(coder.EnableVBR());
}

TEST(LameCoderProperties, ModeKeepsTheFourAndIgnoresOthers) {
  TLameCoder coder;
  for (const TLameMode mode :
       {TLameMode::JSTEREO, TLameMode::DUALCHANNEL, TLameMode::MONO, TLameMode::STEREO}) {
    coder.SetMode(mode);
    EXPECT_EQ(coder.Mode(), mode);
  }
  // A value outside the four enumerators, here 7, is dropped and the previous mode, MONO, stays.
  coder.SetMode(TLameMode::MONO);
  coder.SetMode(static_cast<TLameMode>(7));
  EXPECT_EQ(coder.Mode(), TLameMode::MONO);
}

// Assign takes the rate, mode, bitrates, quality, header flags and VBR settings, but not the file
// lists, DefaultExt, Mp3FileName, CDInput or the event handlers.
TEST(LameCoderProperties, AssignCopiesTheEncodingSettingsOnly) {
  TLameCoder source;
  source.SetSampleRate(22050);
  source.SetMode(TLameMode::MONO);
  source.SetBitrate(64);
  source.SetMaxBitrate(160);
  source.SetQuality(MPEG_QUALITY::HIGH_QUALITY);
  source.SetPrivate(true);
  source.SetCRC(false);
  source.SetCopyright(true);
  source.SetOriginal(true);
  source.SetEnableVBR(true);
  source.SetVBRQuality(2);
  source.SetInputFiles({"/s.wav"});
  source.SetDefaultExt(".x");
  source.SetMp3FileName("s");
  source.CDInput = true;

  // The destination gets its own input and a progress handler before Assign, so the checks below
  // can show that both survive the copy. Its outputs stay derived with ".mp3", not with the
  // source's ".x".
  TLameCoder dest;
  dest.SetInputFiles({"/d.wav"});
  bool progress_kept = false;
  dest.OnProgress = [&](TLameCoder&, std::uint16_t) { progress_kept = true; };
  dest.Assign(source);
  EXPECT_EQ(dest.SampleRate(), 22050u);
  EXPECT_EQ(dest.Mode(), TLameMode::MONO);
  EXPECT_EQ(dest.Bitrate(), 64u);
  EXPECT_EQ(dest.MaxBitrate(), 160u);
  EXPECT_EQ(dest.Quality(), MPEG_QUALITY::HIGH_QUALITY);
  EXPECT_TRUE(dest.Private() && dest.Copyright() && dest.Original());
  EXPECT_FALSE(dest.CRC());
  EXPECT_TRUE(dest.EnableVBR() && dest.WriteVBRHeader());
  EXPECT_EQ(dest.VBRQuality(), 2);
  EXPECT_EQ(dest.InputFiles(), std::vector<std::string>{"/d.wav"});
  EXPECT_EQ(dest.OutputFiles(), std::vector<std::string>{"/d.mp3"});
  EXPECT_EQ(dest.DefaultExt(), ".mp3");
  EXPECT_EQ(dest.Mp3FileName(), "");
  EXPECT_FALSE(dest.CDInput);
  // The handler installed before Assign must still be set and must still call into this test's
  // lambda.
  ASSERT_TRUE(dest.OnProgress);
  dest.OnProgress(dest, 1);
  EXPECT_TRUE(progress_kept);
}

namespace {

// Each run is recorded as a list of event names. A run of consecutive progress calls collapses
// into one "progress" entry, so the order checks do not depend on how many chunks a file takes,
// while progress_events and pumps keep the exact counts.
struct LameRunTest : ::testing::Test {
  TempDir dir;
  TLameCoder coder;
  std::vector<std::string> events;
  // last_percent starts at -1 so that the first reported percentage, even 0, passes the
  // never-decreasing check.
  int progress_events = 0, pumps = 0, last_percent = -1;
  std::function<void(int)> on_pump;

  void SetUp() override {
    coder.OnBeginProcess = [&](TLameCoder& sender) {
      // Every handler must receive the coder it was set on.
      EXPECT_EQ(&sender, &coder);
      events.push_back("begin");
    };
    coder.OnBeginFile = [&](TLameCoder&, std::uint16_t, const std::string&) {
      events.push_back("beginfile");
    };
    coder.OnProgress = [&](TLameCoder&, std::uint16_t percent) {
      EXPECT_GE(percent, last_percent);
      last_percent = percent;
      // Only the first of several consecutive progress calls is appended; the others only raise
      // the counter.
      if (events.empty() || events.back() != "progress") events.push_back("progress");
      ++progress_events;
    };
    coder.OnEndFile = [&](TLameCoder&, std::uint16_t num, const std::string& name) {
      events.push_back("end " + std::to_string(num) + " " + name);
    };
    coder.OnEndProcess = [&](TLameCoder&) { events.push_back("endprocess"); };
    // The coder calls ProcessMessages while encoding; on_pump, when set, lets a test act on the
    // n-th call, as the abort test does on the third.
    coder.ProcessMessages = [&] {
      ++pumps;
      if (on_pump) on_pump(pumps);
    };
  }

  // A one-second 440 Hz tone at half scale as a WAV file.
  std::string Wav(const std::string& name, unsigned channels = 2, unsigned bits = 16,
                  double seconds = 1.0) {
    // The tone is always generated at 44100 Hz, so only the channel count, sample width and length
    // vary between sources.
    const std::vector<std::int16_t> pcm = Tone(44100, channels, seconds);
    std::string data;
    // 8-bit WAV samples are unsigned, so each 16-bit sample is divided by 256 and shifted by 128:
    // a peak of 16000 becomes 128 + 62 = 190, and -16000 becomes 66.
    if (bits == 8)
      for (const std::int16_t s : pcm) data += static_cast<char>(128 + s / 256);
    else
      data = PcmBytes(pcm);
    const std::string path = dir.File(name);
    WriteFile(path, WavBytes(44100, channels, bits, data));
    return path;
  }
  // The outputs are set after the inputs because SetInputFiles overwrites them with derived names.
  void Run(const std::string& source, const std::string& dest) {
    coder.SetInputFiles({source});
    coder.SetOutputFiles({dest});
    coder.EncodeFiles();
  }
};

// Root mean square of the decoded 16-bit audio of a file, through the audio layer.
double DecodedRms(const std::string& path) {
  // A decode-only stream is opened inside its own audio session. Each call asks for 8192 bytes
  // into a 4096-sample buffer, and n counts bytes, so n / 2 samples are summed, all channels
  // alike. A stream that yields nothing gives 0 instead of a division by zero.
  const TBassSession bass(nullptr);
  const TBassStream stream(BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE));
  std::vector<std::int16_t> buffer(4096);
  double sum = 0;
  std::size_t count = 0;
  // The loop ends at the first call that returns 0 or less.
  for (std::int32_t n; (n = BASS_ChannelGetData(stream.get(), buffer.data(), 8192)) > 0;)
    for (std::int32_t i = 0; i < n / 2; ++i, ++count) sum += double(buffer[i]) * buffer[i];
  return count ? std::sqrt(sum / double(count)) : 0.0;
}

}  // namespace

// The source's format overrides the coder's mode: MONO is set, yet the stereo WAV leaves the coder
// in STEREO and the frames in mode 0. One second at 44100 Hz with 1152 samples per frame gives
// about 38 frames, hence the bound of 30.
TEST_F(LameRunTest, FiresTheEventsInOrderAndReachesFullProgress) {
  const std::string out = dir.File("tone.mp3");
  coder.SetMode(TLameMode::MONO);  // the source's format wins
  Run(Wav("tone.wav"), out);
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "progress", "end 0 " + out, "endprocess"}));
  EXPECT_EQ(last_percent, 100);
  // ProcessMessages must be called exactly once per progress event.
  EXPECT_EQ(pumps, progress_events);
  EXPECT_EQ(coder.Mode(), TLameMode::STEREO);
  const std::string mp3 = ReadFile(out);
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_GT(frames.size(), 30u);
  // The last frame must end at the file's last byte, so nothing follows the audio: no tag and no
  // partial frame.
  EXPECT_EQ(frames.back().Offset + frames.back().Length, mp3.size());
  // frames[1] is checked because in VBR runs the first frame holds the header; here, with VBR off,
  // the first frame must carry no Xing or Info tag.
  EXPECT_EQ(frames[1].Version, 1);
  EXPECT_EQ(frames[1].Bitrate, 128);
  EXPECT_EQ(frames[1].Mode, 0);
  EXPECT_TRUE(frames[1].Crc);
  EXPECT_EQ(VBRHeaderTag(mp3, frames[0]), "");
}

// With no inputs, neither OnBeginProcess nor any file event fires; only OnEndProcess does.
TEST_F(LameRunTest, EmptyListFiresOnlyEndProcess) {
  coder.EncodeFiles();
  EXPECT_EQ(events, std::vector<std::string>{"endprocess"});
}

// Reads ask for the encoder's chunk: 2304 stereo samples (4608 bytes); a mono read asks
// for 1152 bytes, half the chunk. 8-bit sources are widened to 16-bit samples.
struct ChunkCase {
  const char* name;
  unsigned channels, bits;
  // For one second at 44100 Hz, stereo has 88200 samples, and 88200 / 2304 per read = 38.3, so 39
  // reads. Mono has 44100 / 576 = 76.6, so 77 reads. 8-bit sources count the same because they are
  // widened first.
  int chunks;  // one second of audio
  int mode;    // in the frames
};

class LameRunChunks : public LameRunTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(LameRunChunks, ReadsWholeChunksAndKeepsTheSound) {
  const ChunkCase& c = GetParam();
  const std::string out = dir.File("out.mp3");
  Run(Wav("in.wav", c.channels, c.bits), out);
  // Each read yields one progress event, so their count equals the number of reads.
  EXPECT_EQ(progress_events, c.chunks);
  // The coder's mode follows the source: mono sources leave MONO, stereo ones STEREO.
  EXPECT_EQ(coder.Mode(), c.channels == 1 ? TLameMode::MONO : TLameMode::STEREO);
  const std::vector<TMp3Frame> frames = Mp3Frames(ReadFile(out));
  ASSERT_GT(frames.size(), 30u);
  EXPECT_EQ(frames[1].Mode, c.mode);
  // A half-scale sine: 16000 / sqrt(2), give or take the encoder's loss and its silent
  // start and end.
  EXPECT_NEAR(DecodedRms(out), 11300, 900);
}

// Each instance is named after its case's name field, for example Mono8.
INSTANTIATE_TEST_SUITE_P(Sources, LameRunChunks,
                         ::testing::Values(ChunkCase{"Stereo16", 2, 16, 39, 0},
                                           ChunkCase{"Mono16", 1, 16, 77, 3},
                                           ChunkCase{"Stereo8", 2, 8, 39, 0},
                                           ChunkCase{"Mono8", 1, 8, 77, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full encode first gives a reference size, then the counters are reset because the fixture
// keeps them across runs. Aborting during the third pump still lets the first file get OnEndFile.
// OnEndProcess never fires, and the second output is never created.
TEST_F(LameRunTest, AbortStopsAfterTheCurrentChunkWithCompleteFrames) {
  const std::string source = Wav("tone.wav");
  Run(source, dir.File("whole.mp3"));
  events.clear();
  progress_events = pumps = 0;
  last_percent = -1;
  coder.SetEnableVBR(true);
  on_pump = [&](int pump) {
    // Calling Abort from inside the third pump must leave exactly three progress events counted,
    // so no further chunk is read.
    if (pump == 3) coder.Abort();
  };
  const std::string out = dir.File("cut.mp3");
  coder.SetInputFiles({source, source});
  coder.SetOutputFiles({out, dir.File("second.mp3")});
  coder.EncodeFiles();
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "progress", "end 0 " + out}));
  EXPECT_EQ(progress_events, 3);
  EXPECT_FALSE(std::filesystem::exists(dir.File("second.mp3")));
  const std::string mp3 = ReadFile(out);
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().Offset + frames.back().Length, mp3.size());
  // Three of 39 chunks come to well under a third of the full file's size.
  EXPECT_LT(mp3.size(), ReadFile(dir.File("whole.mp3")).size() / 3);
  EXPECT_EQ(VBRHeaderTag(mp3, frames[0]), "Xing") << "the cut file's header gives its own length";
}

// With VBR on, the first frame is an Xing header, and its frame count must match the finished
// file.
TEST_F(LameRunTest, VBRHeaderIsFilledInTheFinishedFile) {
  coder.SetEnableVBR(true);
  const std::string out = dir.File("vbr.mp3");
  Run(Wav("tone.wav"), out);
  const std::string mp3 = ReadFile(out);
  const std::vector<TMp3Frame> frames = Mp3Frames(mp3);
  ASSERT_GT(frames.size(), 30u);
  ASSERT_EQ(VBRHeaderTag(mp3, frames[0]), "Xing");
  // The header counts the frames that follow it.
  const std::size_t at = mp3.find("Xing") + 8;
  // The count is big-endian and sits 8 bytes after "Xing", past the 4 flag bytes. It leaves out
  // the header frame itself, hence frames.size() - 1.
  const std::uint32_t count = std::uint8_t(mp3[at]) << 24 | std::uint8_t(mp3[at + 1]) << 16 |
                              std::uint8_t(mp3[at + 2]) << 8 | std::uint8_t(mp3[at + 3]);
  EXPECT_EQ(count, frames.size() - 1);
}

// /dev/full accepts the open but fails every write. The two messages differ only in case: "Error"
// comes from a write during encoding, "error" from the final flush. 0.002 s is 88 sample frames,
// too few for any MP3 bytes before the flush.
TEST_F(LameRunTest, WriteFailuresNameTheStepThatFailed) {
  struct Case {
    double seconds;
    const char* message;
  };
  // A tiny source gives no MP3 bytes before the flush, so only the flush's write fails.
  for (const Case& c : {Case{1.0, "MP3 File Write Error"}, Case{0.002, "MP3 File Write error"}}) {
    events.clear();
    coder.SetInputFiles({Wav("in.wav", 2, 16, c.seconds), Wav("next.wav")});
    coder.SetOutputFiles({"/dev/full", dir.File("next.mp3")});
    try {
      coder.EncodeFiles();
      // Reached only when EncodeFiles returns without throwing.
      ADD_FAILURE() << c.message << " was not raised";
    } catch (const ELameError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // OnEndFile still fires for the failed file before the error leaves EncodeFiles, and the next
    // file is never started.
    EXPECT_EQ(events.back(), "end 0 /dev/full");
    EXPECT_FALSE(std::filesystem::exists(dir.File("next.mp3")));
  }
}

// A missing folder makes the output impossible to create. The error follows OnBeginProcess but
// comes before any progress or OnEndFile; the expected list holds only "begin".
TEST_F(LameRunTest, OutputThatCannotBeCreatedLeavesWithoutEndFile) {
  EXPECT_THROW(Run(Wav("in.wav"), dir.File("missing/out.mp3")), ELameOutputError);
  EXPECT_EQ(events, std::vector<std::string>{"begin"});
}

// A missing .wav and a missing .wma are both refused. The run records OnEndFile for the output but
// no OnBeginProcess, and the output file is never created.
TEST_F(LameRunTest, SourceThatCannotBeOpenedIsRefusedBeforeAnyOutput) {
  for (const std::string& source : {dir.File("absent.wav"), dir.File("absent.wma")}) {
    events.clear();
    const std::string out = dir.File("out.mp3");
    EXPECT_THROW(Run(source, out), ELameSourceError);
    EXPECT_EQ(events, std::vector<std::string>{"end 0 " + out});
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}
