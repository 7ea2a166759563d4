#include "readers/OggVorbis.h"

#include <cerrno>
#include <cmath>
#include <string_view>
#include <system_error>

#include "readers/FileBytes.h"
#include "readers/FileCursor.h"
#include "readers/ID3v2.h"
#include "readers/VorbisComments.h"

namespace {
// "OggS", version, header type, granule position, serial number, sequence number, checksum
// and the segment count; then up to 255 lacing values.
constexpr std::size_t PageHeaderSize = 27;
constexpr std::size_t SegmentCountAt = 26;
constexpr std::size_t GranuleAt = 6;
constexpr std::size_t MaxPageHeaderSize = PageHeaderSize + 255;
constexpr std::size_t IdentificationSize = 30;
constexpr std::string_view IdentificationStart =
    "\x01"
    "vorbis";
constexpr std::string_view CommentStart =
    "\x03"
    "vorbis";

// The last page is looked for in blocks of 251 bytes that step back by 241 bytes, at most
// 50 of them: the last 12,060 bytes of the file.
constexpr int SearchBlocks = 50;
constexpr std::uint64_t SearchStep = 241;
constexpr std::size_t SearchBlockSize = 251;

// The size of an ID3v2 tag in front of the stream, 0 without one or when it claims more
// than the file holds.
std::uint64_t Id3v2Size(const TFileBytes& file) {
  TBytes head;
  if (!file.ReadExactAt(0, 10, head)) return 0;
  return ID3v2TagSize(head, file.Size());
}

// The low 32 bits of the granule position of the last page that starts in the last
// 12,060 bytes; 0 when there is none.
std::int32_t LastSampleCount(const TFileBytes& file) {
  for (int k = 1; k <= SearchBlocks; ++k) {
    const std::uint64_t back = SearchStep * static_cast<std::uint64_t>(k) + 10;
    if (file.Size() < back) break;
    const std::uint64_t block = file.Size() - back;
    TBytes bytes;
    if (!file.ReadAt(block, SearchBlockSize, bytes)) break;
    for (std::size_t j = SearchStep + 1; j-- > 0;) {
      if (!BytesAre(bytes, j, "OggS")) continue;
      // A page cut short by the end of the file gives the granule bytes it has.
      TBytes granule;
      file.ReadAt(block + j + GranuleAt, 8, granule);
      granule.resize(8, 0);
      return static_cast<std::int32_t>(*LittleEndian32(granule, 0));
    }
  }
  return 0;
}

std::uint16_t RoundedKbits(double value) {
  const double rounded = std::nearbyint(value);  // ties to even
  if (!(rounded > 0)) return 0;
  return rounded >= 65535 ? 65535 : static_cast<std::uint16_t>(rounded);
}
}  // namespace

bool TOggVorbis::ReadInfo(const std::string& path) {
  *this = TOggVorbis();
  // Linux has no share modes: the file is opened read-only and other programs may still
  // write it meanwhile.
  errno = 0;
  const TFileBytes file(path);
  if (!file.IsOpen())
    throw std::system_error(errno != 0 ? errno : EINVAL, std::generic_category(),
                            "Cannot open " + path);

  const std::uint64_t id3v2_size = Id3v2Size(file);
  TBytes first_page;
  if (!file.ReadAt(id3v2_size, MaxPageHeaderSize, first_page) || !BytesAre(first_page, 0, "OggS") ||
      first_page.size() < PageHeaderSize)
    return false;
  const std::uint64_t identification_at = id3v2_size + PageHeaderSize + first_page[SegmentCountAt];
  TBytes identification;
  if (!file.ReadExactAt(identification_at, IdentificationSize, identification) ||
      !BytesAre(identification, 0, IdentificationStart))
    return false;

  // The comment header is taken to open the page right after the identification header.
  TVorbisComments comments;
  const std::uint64_t second_page_at = identification_at + IdentificationSize;
  TBytes second_page;
  if (file.ReadAt(second_page_at, MaxPageHeaderSize, second_page) &&
      second_page.size() >= PageHeaderSize) {
    TFileCursor cursor(file, second_page_at + PageHeaderSize + second_page[SegmentCountAt]);
    TBytes start;
    if (cursor.Read(CommentStart.size(), start) && BytesAre(start, 0, CommentStart))
      comments = ReadVorbisComments(cursor);
  }

  file_length_ = file.Size();
  id3v2_size_ = id3v2_size;
  samples_ = LastSampleCount(file);
  channels_ = identification[11];
  sample_rate_ = *LittleEndian32(identification, 12);
  const auto nominal = static_cast<std::int32_t>(*LittleEndian32(identification, 20));
  nominal_bitrate_ = RoundedKbits(nominal / 1000.0);
  title_ = comments.Title;
  artist_ = comments.Artist.empty() ? comments.Performer : comments.Artist;
  album_ = comments.Album;
  date_ = comments.Date;
  genre_ = comments.Genre;
  comment_ = comments.Comment.empty() ? comments.Description : comments.Comment;
  return true;
}

double TOggVorbis::Duration() const {
  if (samples_ > 0) return sample_rate_ > 0 ? static_cast<double>(samples_) / sample_rate_ : 0;
  if (nominal_bitrate_ > 0 && channels_ > 0)
    return static_cast<double>(file_length_ - id3v2_size_) / nominal_bitrate_ / channels_ / 125 * 2;
  return 0;
}

std::uint16_t TOggVorbis::BitRate() const {
  const double duration = Duration();
  if (!(duration > 0)) return 0;
  return RoundedKbits(static_cast<double>(file_length_ - id3v2_size_) / duration / 125);
}

bool TOggVorbis::IsValid() const {
  return (channels_ == 1 || channels_ == 2) && sample_rate_ > 0 && Duration() > 0.1 &&
         BitRate() > 0;
}
