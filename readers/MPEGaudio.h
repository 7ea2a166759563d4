#pragma once
// TMPEGaudio decides whether a file is MPEG audio and how long it plays: it reads the
// file's ID3v2 and ID3v1 tags, finds the first frame that is followed by a second frame
// header, reads a Xing or VBRI header inside that frame, and derives the average bitrate
// and the play time. At most two small windows of the audio are read, whatever the size.
#include <cstdint>
#include <string>

#include "readers/ID3v1.h"
#include "readers/ID3v2.h"

// The Xing or VBRI header of a variable-bitrate file.
struct TVBRData {
  bool Found = false;
  std::int32_t Frames = 0;  // number of frames
  std::int32_t Bytes = 0;   // bytes of audio
};

// The first frame found.
struct TMPEGFrameInfo {
  bool Found = false;
  std::int32_t Position = 0;      // offset of the header inside the window searched
  std::uint8_t VersionID = 0;     // 0 = MPEG 2.5, 1 = reserved, 2 = MPEG 2, 3 = MPEG 1
  std::uint8_t LayerID = 0;       // 0 = reserved, 1 = Layer III, 2 = Layer II, 3 = Layer I
  std::uint8_t BitRateID = 0;     // 0 to 15
  std::uint8_t SampleRateID = 0;  // 0 to 3
  bool Padding = false;
  std::uint8_t ModeID = 0;  // 3 = single channel
};

class TMPEGaudio {
 public:
  TMPEGaudio();
  // Reads the file. True when it could be read; judge the result by IsValid.
  bool ReadInfo(const std::string& path);
  // A frame was found, the bitrate is 8 to 448 kbit/s and the file plays at least 0.1 s.
  bool IsValid() const;
  // Play time in seconds, 0 when no frame was found.
  double Duration() const;
  // Average bitrate in kbit/s.
  std::uint16_t BitRate() const;
  // Sample rate of the frame found in Hz, 0 when none.
  std::uint32_t SampleRate() const;

  const TVBRData& VBR() const { return vbr_; }
  const TMPEGFrameInfo& Frame() const { return frame_; }
  TID3v1& ID3v1Tag() { return id3v1_; }
  const TID3v1& ID3v1Tag() const { return id3v1_; }
  TID3v2& ID3v2Tag() { return id3v2_; }
  const TID3v2& ID3v2Tag() const { return id3v2_; }

 private:
  void Reset();
  bool ReadFrames(const std::string& path);

  std::int64_t file_length_ = 0;
  TVBRData vbr_;
  TMPEGFrameInfo frame_;
  TID3v1 id3v1_;
  TID3v2 id3v2_;
};
