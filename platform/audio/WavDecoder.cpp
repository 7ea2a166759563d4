// WAV sources through libsndfile: RIFF/WAVE (plain or extensible), RF64 and Sony Wave64,
// with PCM of 8 to 32 bits, float, A-law, µ-law, IMA and MS ADPCM. 8-bit PCM of one or two
// channels stays 8-bit unsigned; everything else becomes 16-bit, mixed down when wider.
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "core/ByteOrder.h"
#include "platform/audio/BufferedFile.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/Downmix.h"
#include "platform/audio/WavChunkCheck.h"

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using TSndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile reads the file through a buffer: on its own it makes a system call for each
// chunk of samples it is asked for, however small.
TBufferedFile& Buffered(void* file) { return *static_cast<TBufferedFile*>(file); }
SF_VIRTUAL_IO BufferedIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* file) -> sf_count_t { return Buffered(file).Size(); };
  io.seek = [](sf_count_t offset, int whence, void* file) -> sf_count_t {
    return Buffered(file).Seek(offset, whence);
  };
  io.read = [](void* out, sf_count_t count, void* file) -> sf_count_t {
    return count < 0 ? 0 : std::max<sf_count_t>(Buffered(file).Read(out, std::size_t(count)), 0);
  };
  io.tell = [](void* file) -> sf_count_t { return Buffered(file).Tell(); };
  return io;
}

// How the samples are taken from libsndfile.
enum class TRead {
  EightBit,   // libsndfile's 16-bit values of 8-bit PCM, turned back into unsigned bytes
  Shorts,     // 16-bit values straight into the caller's buffer: exact for these codecs
  Floats,     // wider, floating or many-channel sources, mixed and rounded by TDownmix
  FloatBits,  // 32-bit floats that libsndfile takes for integers, read as raw words
};

TRead ReadKind(const SF_INFO& info) {
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (info.channels > 2) return TRead::Floats;
  switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      return TRead::EightBit;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
      return TRead::Shorts;
    default:
      return TRead::Floats;
  }
}

class TWavDecoder : public TDecoder {
 public:
  TWavDecoder(std::unique_ptr<TBufferedFile> source, TSndfile file, const SF_INFO& info, TRead kind,
              sf_count_t frames)
      : source_(std::move(source)),
        file_(std::move(file)),
        source_channels_(info.channels),
        kind_(kind),
        remaining_frames_(static_cast<std::uint64_t>(frames)),
        downmix_(info.channels, TChannelOrder::Wave) {
    channels_ = downmix_.OutputChannels();
    sample_rate_ = static_cast<std::uint32_t>(info.samplerate);
    eight_bit_ = kind_ == TRead::EightBit;
    length_bytes_ = remaining_frames_ * FrameBytes();
  }

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    // Never more than the stated length, so the delivered bytes match the stream's length.
    const sf_count_t wanted = static_cast<sf_count_t>(
        std::min<std::uint64_t>({length / FrameBytes(), remaining_frames_, 1u << 20}));
    if (wanted == 0) return 0;
    sf_count_t frames = 0;
    switch (kind_) {
      case TRead::Shorts:
        frames = sf_readf_short(file_.get(), reinterpret_cast<short*>(buffer), wanted);
        break;
      case TRead::EightBit:
        shorts_.resize(std::size_t(wanted) * source_channels_);
        frames = sf_readf_short(file_.get(), shorts_.data(), wanted);
        for (std::size_t i = 0; i < std::size_t(std::max<sf_count_t>(frames, 0)) * source_channels_;
             ++i)
          buffer[i] = static_cast<unsigned char>((shorts_[i] >> 8) + 128);
        break;
      case TRead::Floats:
        floats_.resize(std::size_t(wanted) * source_channels_);
        frames = sf_readf_float(file_.get(), floats_.data(), wanted);
        if (frames > 0)
          downmix_.Convert(floats_.data(), std::size_t(frames),
                           reinterpret_cast<std::int16_t*>(buffer));
        break;
      case TRead::FloatBits:
        words_.resize(std::size_t(wanted) * source_channels_);
        floats_.resize(words_.size());
        frames = sf_readf_int(file_.get(), words_.data(), wanted);
        if (frames > 0) {
          std::memcpy(floats_.data(), words_.data(),
                      std::size_t(frames) * source_channels_ * sizeof(float));
          downmix_.Convert(floats_.data(), std::size_t(frames),
                           reinterpret_cast<std::int16_t*>(buffer));
        }
        break;
    }
    if (frames <= 0) return sf_error(file_.get()) != SF_ERR_NO_ERROR ? -1 : 0;
    remaining_frames_ -= std::uint64_t(frames);
    return frames * static_cast<std::int64_t>(FrameBytes());
  }

 private:
  std::unique_ptr<TBufferedFile> source_;  // declared first: libsndfile lets go of it first
  TSndfile file_;
  int source_channels_;
  TRead kind_;
  std::uint64_t remaining_frames_;
  TDownmix downmix_;
  std::vector<short> shorts_;
  std::vector<float> floats_;
  std::vector<int> words_;
};
static_assert(sizeof(int) == sizeof(float));

// Block codecs pad their last block; a RIFF/WAVE file's fact chunk holds the true frame
// count. The count libsndfile gives when there is no such chunk, or it is out of reach.
sf_count_t TrueFrames(SNDFILE* file, const SF_INFO& info) {
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (subtype != SF_FORMAT_IMA_ADPCM && subtype != SF_FORMAT_MS_ADPCM &&
      subtype != SF_FORMAT_GSM610)
    return info.frames;
  SF_CHUNK_INFO wanted{};
  std::memcpy(wanted.id, "fact", 4);
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* fact = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO chunk{};
  if (!fact || sf_get_chunk_size(fact, &chunk) != SF_ERR_NO_ERROR || chunk.datalen < 4 ||
      chunk.datalen > 64)
    return info.frames;
  unsigned char bytes[64] = {};
  chunk.data = bytes;
  if (sf_get_chunk_data(fact, &chunk) != SF_ERR_NO_ERROR) return info.frames;
  const sf_count_t frames = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | sf_count_t(bytes[3]) << 24;
  return frames > 0 && frames < info.frames ? frames : info.frames;
}

// A Wave64 file whose format is extensible with the float sub-format. libsndfile 1.2 does
// not look at a Wave64 file's sub-format and takes such floats for integers.
bool IsExtensibleFloatWave64(const std::string& path) {
  static const std::uint8_t FmtChunkGuid[16] = {'f',  'm',  't',  ' ',  0xF3, 0xAC, 0xD3, 0x11,
                                                0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> head(65536);
  file.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(std::size_t(file.gcount()));
  // After the 40-byte file header, each chunk is a GUID, a 64-bit size that counts the
  // 24 bytes of this chunk header, and the body, padded to 8 bytes.
  std::size_t pos = 40;
  while (pos <= head.size() && head.size() - pos >= 24) {
    const std::uint64_t size = GetLe(&head[pos + 16], 8);
    if (std::memcmp(&head[pos], FmtChunkGuid, 16) == 0) {
      // WAVEFORMATEXTENSIBLE: the tag, and at 24 the sub-format GUID's first two bytes.
      const std::size_t body = pos + 24;
      if (size < 24 + 26 || head.size() - body < 26) return false;
      return GetLe(&head[body], 2) == 0xFFFE && GetLe(&head[body + 24], 2) == 3;
    }
    if (size < 24 || size > head.size()) return false;
    pos += std::size_t((size + 7) & ~std::uint64_t(7));
  }
  return false;
}

bool IsWaveFamily(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<TDecoder> OpenWavDecoder(const std::string& path) {
  std::unique_ptr<TBufferedFile> source = TBufferedFile::Open(path);
  if (!source) return nullptr;
  const std::optional<off_t> length = LengthForLibsndfile(*source);
  if (!length || source->Seek(0, SEEK_SET) != 0) return nullptr;
  source->SetVisibleLength(*length);
  SF_INFO info{};
  SF_VIRTUAL_IO io = BufferedIo();
  TSndfile file(sf_open_virtual(&io, SFM_READ, &info, source.get()));
  if (!file || !IsWaveFamily(info.format)) return nullptr;
  if (info.channels < 1 || info.channels > 32 || info.samplerate <= 0 || info.frames < 0)
    return nullptr;
  TRead kind = ReadKind(info);
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_W64 && subtype != SF_FORMAT_FLOAT &&
      subtype != SF_FORMAT_DOUBLE && IsExtensibleFloatWave64(path)) {
    if (subtype != SF_FORMAT_PCM_32) return nullptr;  // 64-bit floats read as integers
    kind = TRead::FloatBits;
  }
  const sf_count_t frames = TrueFrames(file.get(), info);
  return std::make_unique<TWavDecoder>(std::move(source), std::move(file), info, kind, frames);
}
