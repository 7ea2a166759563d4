#pragma once
// Byte builders for the reader tests: little-endian numbers, UTF-16 texts, and the WAV
// header, ASF header objects and Ogg pages the readers take apart.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixture {

inline std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}
inline std::string Le16(std::uint16_t value) { return Le(value, 2); }
inline std::string Le32(std::uint32_t value) { return Le(value, 4); }
inline std::string Le64(std::uint64_t value) { return Le(value, 8); }

// ---- WAV ------------------------------------------------------------------------------

struct TWavHeader {
  std::string riff = "RIFF", wave = "WAVE", fmt = "fmt ";
  std::uint32_t riff_size = 36;
  std::uint16_t format = 1, channels = 2;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
};

inline std::string Wav(const TWavHeader& h) {
  const std::uint32_t block = h.channels * (h.bits / 8u);
  return h.riff + Le32(h.riff_size) + h.wave + h.fmt + Le32(16) + Le16(h.format) +
         Le16(h.channels) + Le32(h.rate) + Le32(h.rate * block) + Le16(block) + Le16(h.bits) +
         "data" + Le32(h.riff_size - 36);
}

// ---- ASF ------------------------------------------------------------------------------
// Identifiers as the bytes stand in the file.
inline const std::string AsfHeader(
    "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
inline const std::string AsfFileProperties(
    "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
inline const std::string AsfStreamProperties(
    "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", 16);
inline const std::string AsfContentDescription(
    "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
inline const std::string AsfExtendedContent(
    "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
inline const std::string AsfPadding(
    "\x74\xD4\x06\x18\xDF\xCA\x09\x45\xA4\xBA\x9A\xAB\xCB\x96\xAA\xE8", 16);

// UTF-16LE bytes of a UTF-16 text.
inline std::string Utf16(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) out += Le16(unit);
  return out;
}
// A zero-terminated UTF-16LE text, as ASF writers store texts.
inline std::string Utf16z(std::u16string_view text) { return Utf16(text) + Le16(0); }

inline std::string AsfObject(const std::string& id, const std::string& body) {
  return id + Le64(24 + body.size()) + body;
}

// The header object around its children; count defaults to the number of children.
inline std::string AsfHeaderObject(const std::vector<std::string>& children,
                                   std::int64_t count = -1) {
  std::string body;
  for (const auto& child : children) body += child;
  const auto n = count < 0 ? children.size() : static_cast<std::uint64_t>(count);
  return AsfHeader + Le64(30 + body.size()) + Le32(static_cast<std::uint32_t>(n)) + "\x01\x02" +
         body;
}

// play_duration in 100 ns units with the preroll (ms) included; flags 2 = seekable.
inline std::string AsfFilePropertiesObject(std::uint32_t max_bitrate,
                                           std::uint64_t play_duration = 0,
                                           std::uint64_t preroll = 0, std::uint32_t flags = 2) {
  return AsfObject(AsfFileProperties, std::string(16, 'F') + Le64(0) + Le64(0) + Le64(0) +
                                          Le64(play_duration) + Le64(play_duration) +
                                          Le64(preroll) + Le32(flags) + Le32(3200) + Le32(3200) +
                                          Le32(max_bitrate));
}

inline std::string AsfStreamPropertiesObject(std::uint16_t channels, std::uint32_t rate,
                                             std::uint32_t byte_rate) {
  const std::string wave_format =
      Le16(0x161) + Le16(channels) + Le32(rate) + Le32(byte_rate) + Le16(2971) + Le16(16) + Le16(0);
  return AsfObject(AsfStreamProperties, std::string(32, 'S') + Le64(0) +
                                            Le32(static_cast<std::uint32_t>(wave_format.size())) +
                                            Le32(0) + Le16(1) + Le32(0) + wave_format);
}

// Texts in file bytes (see Utf16z): title, author, copyright, description, rating.
inline std::string AsfContentDescriptionObject(const std::vector<std::string>& texts) {
  std::string lengths, body;
  for (const auto& text : texts) {
    lengths += Le16(static_cast<std::uint16_t>(text.size()));
    body += text;
  }
  return AsfObject(AsfContentDescription, lengths + body);
}

struct TAsfDescriptor {
  std::u16string name;
  std::uint16_t type;
  std::string value;  // file bytes
};

inline std::string AsfExtendedContentObject(const std::vector<TAsfDescriptor>& descriptors) {
  std::string body = Le16(static_cast<std::uint16_t>(descriptors.size()));
  for (const auto& d : descriptors) {
    const std::string name = Utf16z(d.name);
    body += Le16(static_cast<std::uint16_t>(name.size())) + name + Le16(d.type) +
            Le16(static_cast<std::uint16_t>(d.value.size())) + d.value;
  }
  return AsfObject(AsfExtendedContent, body);
}

// ---- Ogg ------------------------------------------------------------------------------

// One page holding the given packets (each below 255 * 255 bytes). The checksum is not
// filled in: the reader does not test it.
inline std::string OggPage(std::uint64_t granule, const std::vector<std::string>& packets,
                           std::uint32_t sequence = 0) {
  std::string lacing, body;
  for (const auto& packet : packets) {
    std::size_t left = packet.size();
    while (left >= 255) {
      lacing += '\xFF';
      left -= 255;
    }
    lacing += static_cast<char>(left);
    body += packet;
  }
  return std::string("OggS") + '\0' + '\0' + Le64(granule) + Le32(0x5EED) + Le32(sequence) +
         Le32(0) + static_cast<char>(lacing.size()) + lacing + body;
}

inline std::string VorbisIdentification(std::uint8_t channels, std::uint32_t rate,
                                        std::int32_t nominal_bitrate) {
  return std::string("\x01vorbis") + Le32(0) + static_cast<char>(channels) + Le32(rate) + Le32(0) +
         Le32(static_cast<std::uint32_t>(nominal_bitrate)) + Le32(0) + "\xB8\x01";
}

// The comment packet: vendor string and items, each with its length; count defaults to
// the number of items.
inline std::string VorbisCommentPacket(const std::string& vendor,
                                       const std::vector<std::string>& items,
                                       std::int64_t count = -1) {
  std::string out = "\x03vorbis" + Le32(static_cast<std::uint32_t>(vendor.size())) + vendor;
  out += Le32(static_cast<std::uint32_t>(count < 0 ? items.size() : count));
  for (const auto& item : items) out += Le32(static_cast<std::uint32_t>(item.size())) + item;
  return out + '\x01';
}

struct TOggStream {
  std::uint8_t channels = 2;
  std::uint32_t rate = 44100;
  std::int32_t nominal_bitrate = 128000;
  std::string comments = VorbisCommentPacket("Xiph.Org libVorbis I 20200704", {});
  std::size_t audio_bytes = 4000;  // filler between the headers and the last page
  std::uint64_t samples = 44100;   // granule position of the last page
  std::size_t trailing_bytes = 0;  // bytes after the last page's header
};

// Identification page, comment page, filler audio and a last page.
inline std::string OggVorbisFile(const TOggStream& s) {
  const std::string setup = "\x05vorbis" + std::string(40, 'v');
  return OggPage(0, {VorbisIdentification(s.channels, s.rate, s.nominal_bitrate)}, 0) +
         OggPage(0, {s.comments, setup}, 1) + OggPage(1024, {std::string(s.audio_bytes, 'a')}, 2) +
         OggPage(s.samples, {std::string(s.trailing_bytes, 'z')}, 3);
}

}  // namespace fixture
