#pragma once
// TLameCoder: the MP3 encoder component. It decodes each source through the audio layer
// and encodes it through the BladeEnc-style encoder layer into an MP3 file, reporting
// through events whose first argument is the coder itself.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lame/BladeEnc.h"

// Errors of the encoding run; the message is for the user.
class ELameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A source the audio layer cannot open. Raised before any output file is created.
class ELameSourceError : public ELameError {
 public:
  using ELameError::ELameError;
};

// The output file cannot be written; SystemError is the system's reason (an errno value).
class ELameWriteError : public ELameError {
 public:
  ELameWriteError(const std::string& message, int system_error)
      : ELameError(message), SystemError(system_error) {}
  int SystemError;
};

// A CD track whose sectors could not all be read: the output holds only part of it.
class ELameReadError : public ELameError {
 public:
  using ELameError::ELameError;
};

// The output file cannot be created; the run leaves at once, without OnEndFile.
// SystemError is the system's reason (an errno value).
class ELameOutputError : public std::runtime_error {
 public:
  ELameOutputError(const std::string& message, int system_error)
      : std::runtime_error(message), SystemError(system_error) {}
  int SystemError;
};

enum class TLameMode { STEREO, JSTEREO, DUALCHANNEL, MONO };

// The encoder presets, numbered as the encoder layer numbers them.
enum class MPEG_QUALITY : std::uint8_t {
  NORMAL_QUALITY = LQP_NORMAL_QUALITY,
  LOW_QUALITY = LQP_LOW_QUALITY,
  HIGH_QUALITY = LQP_HIGH_QUALITY,
  VOICE_QUALITY = LQP_VOICE_QUALITY,
};

// The encoder layer's version record, filled once at construction.
class TLameVersion {
 public:
  TLameVersion();
  // Takes the four version numbers of another version object.
  void Assign(const TLameVersion& source);

  std::uint8_t DLLMajorVersion() const { return version_.byDLLMajorVersion; }
  std::uint8_t DLLMinorVersion() const { return version_.byDLLMinorVersion; }
  std::uint8_t MajorVersion() const { return version_.byMajorVersion; }
  std::uint8_t MinorVersion() const { return version_.byMinorVersion; }

 private:
  BE_VERSION version_;
};

class TLameCoder {
 public:
  using TNotifyEvent = std::function<void(TLameCoder& sender)>;
  using TProgressEvent = std::function<void(TLameCoder& sender, std::uint16_t percent_complete)>;
  using TProcessFileEvent =
      std::function<void(TLameCoder& sender, std::uint16_t num, const std::string& file_name)>;

  TLameCoder();
  TLameCoder(const TLameCoder&) = delete;
  TLameCoder& operator=(const TLameCoder&) = delete;

  // Copies the encoding settings of another coder; file lists, names, events, version
  // and CD fields stay as they are.
  void Assign(const TLameCoder& source);

  std::uint32_t SampleRate() const { return sample_rate_; }
  void SetSampleRate(std::uint32_t value) { sample_rate_ = value; }
  std::uint32_t Bitrate() const { return bitrate_; }
  void SetBitrate(std::uint32_t value) { bitrate_ = value; }
  std::uint32_t MaxBitrate() const { return max_bitrate_; }
  void SetMaxBitrate(std::uint32_t value) { max_bitrate_ = value; }
  MPEG_QUALITY Quality() const { return quality_; }
  void SetQuality(MPEG_QUALITY value) { quality_ = value; }
  bool Private() const { return private_; }
  void SetPrivate(bool value) { private_ = value; }
  bool CRC() const { return crc_; }
  void SetCRC(bool value) { crc_ = value; }
  TLameMode Mode() const;
  // A value outside the four modes leaves the mode as it was.
  void SetMode(TLameMode value);
  bool Copyright() const { return copyright_; }
  void SetCopyright(bool value) { copyright_ = value; }
  bool Original() const { return original_; }
  void SetOriginal(bool value) { original_ = value; }
  bool WriteVBRHeader() const { return write_vbr_header_; }
  void SetWriteVBRHeader(bool value) { write_vbr_header_ = value; }
  bool EnableVBR() const { return enable_vbr_; }
  // VBR output wants its header, so this sets WriteVBRHeader to the same value.
  void SetEnableVBR(bool value);
  std::int32_t VBRQuality() const { return vbr_quality_; }
  void SetVBRQuality(std::int32_t value) { vbr_quality_ = value; }
  const std::vector<std::string>& InputFiles() const { return input_files_; }
  // Also replaces OutputFiles: one name per input, its extension replaced by DefaultExt.
  void SetInputFiles(std::vector<std::string> files);
  const std::vector<std::string>& OutputFiles() const { return output_files_; }
  void SetOutputFiles(std::vector<std::string> files) { output_files_ = std::move(files); }
  const TLameVersion& LameVersion() const { return lame_version_; }
  const std::string& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(std::string value) { default_ext_ = std::move(value); }
  const std::string& Mp3FileName() const { return mp3_file_name_; }
  void SetMp3FileName(std::string value) { mp3_file_name_ = std::move(value); }

  TNotifyEvent OnBeginProcess;
  TProcessFileEvent OnBeginFile;  // kept for users of the component; the run never fires it
  TProcessFileEvent OnEndFile;
  TNotifyEvent OnEndProcess;
  TProgressEvent OnProgress;
  // Lets the user interface handle pending input once per chunk (so Abort can arrive).
  // The batch that runs the coder supplies it; unset, nothing else runs meanwhile.
  std::function<void()> ProcessMessages;

  // CD input: encode track CDTrack (from 0) of drive CDDrive instead of the input file.
  bool CDInput = false;
  std::int32_t CDDrive = 0;
  std::int32_t CDTrack = 0;

  // Encodes every input into its output. Returns after the last file or after Abort;
  // raises ELameError (ELameSourceError for a source that cannot be opened) or
  // ELameOutputError, after the failing file's resources are released.
  void EncodeFiles();
  // Asks the run to stop after the chunk in hand; the file ends with the frames begun.
  void Abort() { abort_requested_ = true; }

 private:
  bool EncodeFile(std::size_t index);
  void LetMessagesRun();
  // Fills the configuration record from the settings; the rest of it stays zero.
  void WriteConfig();

  std::uint32_t sample_rate_ = 44100;
  std::uint32_t bitrate_ = 128;
  std::uint32_t max_bitrate_ = 320;
  MPEG_QUALITY quality_ = MPEG_QUALITY::NORMAL_QUALITY;
  bool private_ = false;
  bool crc_ = true;
  std::int32_t mode_ = BE_MP3_MODE_STEREO;  // the encoder layer's mode number
  bool copyright_ = false;
  bool original_ = false;
  bool write_vbr_header_ = false;
  bool enable_vbr_ = false;
  std::int32_t vbr_quality_ = 4;
  std::vector<std::string> input_files_;
  std::vector<std::string> output_files_;
  TLameVersion lame_version_;
  std::string default_ext_ = ".mp3";
  std::string mp3_file_name_;

  BE_CONFIG config_{};
  bool abort_requested_ = false;
};
