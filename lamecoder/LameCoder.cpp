// TLameCoder's settings, file lists and version; the encoding run is in LameEncodeRun.cpp.
#include "lamecoder/LameCoder.h"

#include "core/Paths.h"

// beVersion fills the record once, and the getters only read it afterwards.
TLameVersion::TLameVersion() { beVersion(&version_); }

void TLameVersion::Assign(const TLameVersion& source) {
  version_.byDLLMajorVersion = source.version_.byDLLMajorVersion;
  version_.byDLLMinorVersion = source.version_.byDLLMinorVersion;
  version_.byMajorVersion = source.version_.byMajorVersion;
  version_.byMinorVersion = source.version_.byMinorVersion;
}

TLameCoder::TLameCoder() = default;

void TLameCoder::Assign(const TLameCoder& source) {
  sample_rate_ = source.sample_rate_;
  // The mode is copied as the encoder layer's number, so Mode() translates it afresh when it is
  // read.
  mode_ = source.mode_;
  bitrate_ = source.bitrate_;
  max_bitrate_ = source.max_bitrate_;
  quality_ = source.quality_;
  private_ = source.private_;
  crc_ = source.crc_;
  copyright_ = source.copyright_;
  original_ = source.original_;
  write_vbr_header_ = source.write_vbr_header_;
  enable_vbr_ = source.enable_vbr_;
  vbr_quality_ = source.vbr_quality_;
}

// Any number other than the three matched here, BE_MP3_MODE_STEREO among them, reads as STEREO.
TLameMode TLameCoder::Mode() const {
  switch (mode_) {
    case BE_MP3_MODE_JSTEREO:
      return TLameMode::JSTEREO;
    case BE_MP3_MODE_DUALCHANNEL:
      return TLameMode::DUALCHANNEL;
    case BE_MP3_MODE_MONO:
      return TLameMode::MONO;
    default:
      return TLameMode::STEREO;
  }
}

void TLameCoder::SetMode(TLameMode value) {
  switch (value) {
    case TLameMode::STEREO:
      mode_ = BE_MP3_MODE_STEREO;
      break;
    case TLameMode::JSTEREO:
      mode_ = BE_MP3_MODE_JSTEREO;
      break;
    case TLameMode::DUALCHANNEL:
      mode_ = BE_MP3_MODE_DUALCHANNEL;
      break;
    case TLameMode::MONO:
      mode_ = BE_MP3_MODE_MONO;
      break;
  }
}

void TLameCoder::SetEnableVBR(bool value) {
  enable_vbr_ = value;
  // Turning VBR off also clears the header flag. A SetWriteVBRHeader made earlier is overridden,
  // so it has to come after this call.
  write_vbr_header_ = value;
}

void TLameCoder::SetInputFiles(std::vector<std::string> files) {
  input_files_ = std::move(files);
  // Output names are rebuilt from scratch, so names from an earlier SetOutputFiles are dropped.
  // DefaultExt only takes effect if it is set before this call.
  output_files_.clear();
  for (const std::string& input : input_files_)
    output_files_.push_back(ReplaceExtension(input, default_ext_));
}
