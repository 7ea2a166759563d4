/*
 * Reads, writes and removes the 128-byte block at a file's end that starts with "TAG". ReadTag
 * reads that block through TFileBytes, decodes its fixed-offset fields into ISO-8859-1 strings and
 * picks version 1.0 or 1.1 from bytes 125 and 126. The setters trim and cut UTF-8 input into the
 * same stored form. SaveTag builds a fresh block from the fields and either writes it over an
 * existing tag or appends it, and RemoveTag truncates the block away. Writing and removing both
 * first give the owner write permission when it is missing.
 */
#include "readers/ID3v1.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Text.h"
#include "readers/FileBytes.h"

// Indexed by the genre byte at offset 127: index 0 is the first name and 147 the last, while bytes
// 148 to 255 have no entry here.
const std::array<const char*, 148> ID3v1Genres = {"Blues",
                                                  "Classic Rock",
                                                  "Country",
                                                  "Dance",
                                                  "Disco",
                                                  "Funk",
                                                  "Grunge",
                                                  "Hip-Hop",
                                                  "Jazz",
                                                  "Metal",
                                                  "New Age",
                                                  "Oldies",
                                                  "Other",
                                                  "Pop",
                                                  "R&B",
                                                  "Rap",
                                                  "Reggae",
                                                  "Rock",
                                                  "Techno",
                                                  "Industrial",
                                                  "Alternative",
                                                  "Ska",
                                                  "Death Metal",
                                                  "Pranks",
                                                  "Soundtrack",
                                                  "Euro-Techno",
                                                  "Ambient",
                                                  "Trip-Hop",
                                                  "Vocal",
                                                  "Jazz+Funk",
                                                  "Fusion",
                                                  "Trance",
                                                  "Classical",
                                                  "Instrumental",
                                                  "Acid",
                                                  "House",
                                                  "Game",
                                                  "Sound Clip",
                                                  "Gospel",
                                                  "Noise",
                                                  "AlternRock",
                                                  "Bass",
                                                  "Soul",
                                                  "Punk",
                                                  "Space",
                                                  "Meditative",
                                                  "Instrumental Pop",
                                                  "Instrumental Rock",
                                                  "Ethnic",
                                                  "Gothic",
                                                  "Darkwave",
                                                  "Techno-Industrial",
                                                  "Electronic",
                                                  "Pop-Folk",
                                                  "Eurodance",
                                                  "Dream",
                                                  "Southern Rock",
                                                  "Comedy",
                                                  "Cult",
                                                  "Gangsta",
                                                  "Top 40",
                                                  "Christian Rap",
                                                  "Pop/Funk",
                                                  "Jungle",
                                                  "Native American",
                                                  "Cabaret",
                                                  "New Wave",
                                                  "Psychadelic",
                                                  "Rave",
                                                  "Showtunes",
                                                  "Trailer",
                                                  "Lo-Fi",
                                                  "Tribal",
                                                  "Acid Punk",
                                                  "Acid Jazz",
                                                  "Polka",
                                                  "Retro",
                                                  "Musical",
                                                  "Rock & Roll",
                                                  "Hard Rock",
                                                  "Folk",
                                                  "Folk-Rock",
                                                  "National Folk",
                                                  "Swing",
                                                  "Fast Fusion",
                                                  "Bebob",
                                                  "Latin",
                                                  "Revival",
                                                  "Celtic",
                                                  "Bluegrass",
                                                  "Avantgarde",
                                                  "Gothic Rock",
                                                  "Progessive Rock",
                                                  "Psychedelic Rock",
                                                  "Symphonic Rock",
                                                  "Slow Rock",
                                                  "Big Band",
                                                  "Chorus",
                                                  "Easy Listening",
                                                  "Acoustic",
                                                  "Humour",
                                                  "Speech",
                                                  "Chanson",
                                                  "Opera",
                                                  "Chamber Music",
                                                  "Sonata",
                                                  "Symphony",
                                                  "Booty Bass",
                                                  "Primus",
                                                  "Porn Groove",
                                                  "Satire",
                                                  "Slow Jam",
                                                  "Club",
                                                  "Tango",
                                                  "Samba",
                                                  "Folklore",
                                                  "Ballad",
                                                  "Power Ballad",
                                                  "Rhythmic Soul",
                                                  "Freestyle",
                                                  "Duet",
                                                  "Punk Rock",
                                                  "Drum Solo",
                                                  "A capella",
                                                  "Euro-House",
                                                  "Dance Hall",
                                                  "Goa",
                                                  "Drum & Bass",
                                                  "Club-House",
                                                  "Hardcore",
                                                  "Terror",
                                                  "Indie",
                                                  "BritPop",
                                                  "Negerpunk",
                                                  "Polsk Punk",
                                                  "Beat",
                                                  "Christian Gangsta Rap",
                                                  "Heavy Metal",
                                                  "Black Metal",
                                                  "Crossover",
                                                  "Contemporary Christian",
                                                  "Christian Rock",
                                                  "Merengue",
                                                  "Salsa",
                                                  "Trash Metal",
                                                  "Anime",
                                                  "JPop",
                                                  "Synthpop"};

namespace {
constexpr std::size_t kBlockSize = 128;
// Field offsets inside the block: "TAG" at 0 to 2, title 3 to 32, artist 33 to 62, album 63 to 92,
// year 93 to 96, comment 97 to 126 and genre 127. In version 1.1 the comment stops at 124, byte
// 125 is zero and byte 126 holds the track.
constexpr std::size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97,
                      kZeroAt = 125, kTrackAt = 126, kGenreAt = 127;
// Widths in bytes; the short comment ends at 97 + 28 = 125, where the version 1.1 zero byte sits.
constexpr std::size_t kTextWidth = 30, kYearWidth = 4, kShortCommentWidth = 28;

// The last 128 bytes of the file; false when the file is shorter or cannot be read.
bool ReadLastBlock(const std::string& path, std::uint64_t& file_size, TBytes& block) {
  // The TFileBytes is local, so the file stays open only for this call.
  const TFileBytes file(path);
  // A file shorter than 128 bytes cannot hold a tag and makes the caller fail, so SaveTag also
  // refuses such a file instead of appending.
  if (!file.IsOpen() || file.Size() < kBlockSize) return false;
  file_size = file.Size();
  // The block starts at the size minus 128; a 5000-byte file, for example, gives bytes 4872 to
  // 4999.
  return file.ReadExactAt(file_size - kBlockSize, kBlockSize, block);
}

// Only the three marker bytes are checked; the rest of the block is taken as it stands.
bool IsTag(const TBytes& block) { return BytesAre(block, 0, "TAG"); }

// A field of the block: its bytes up to the first zero byte (a zero ends a text in
// this format; what follows it is padding or garbage), without trailing blanks.
std::string FieldText(const TBytes& block, std::size_t at, std::size_t width) {
  std::string text = BytesText(block, at, width);
  // find gives npos when there is no zero byte, so min keeps the whole width; for example,
  // "Abc\0xy" becomes "Abc".
  text.resize(std::min(text.size(), text.find('\0')));
  return TrimRightControl(text);
}

// A text as the field will hold it: ISO-8859-1, without trailing blanks, cut to width.
std::string FieldValue(std::string_view utf8, std::size_t width) {
  // Trimming comes before the cut so that trailing blanks do not use up width; the cut counts
  // characters and is taken on the UTF-8 text before conversion.
  return Utf8ToLatin1(Utf8Prefix(TrimRightControl(utf8), width));
}

// Copies at most width bytes and never writes a terminator. SaveTag starts from an all-zero block,
// so a shorter text stays followed by zero bytes and a full-width one has none.
void PutField(TBytes& block, std::size_t at, const std::string& latin1, std::size_t width) {
  std::copy_n(latin1.begin(), std::min(latin1.size(), width),
              block.begin() + static_cast<std::ptrdiff_t>(at));
}

// The system's "clear the read-only attribute": give the owner write permission when the
// file lacks it. Nothing else about the file changes.
bool MakeWritable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  if ((info.st_mode & S_IWUSR) != 0) return true;
  // Only the permission bits (07777) of st_mode are kept, so the file type bits never reach chmod;
  // a file already writable by its owner returned above untouched.
  return ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Writes all of `bytes` at `offset` in one positioned write.
bool WriteAt(int fd, const TBytes& bytes, std::uint64_t offset) {
  ssize_t written;
  do {
    // Retried only when a signal interrupted the call; a short write is not continued and counts
    // as a failure in the comparison below.
    written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(bytes.size());
}
}  // namespace

// Constructed cleared, so a fresh object reports no tag and genre 255, which has no name.
TID3v1::TID3v1() { Clear(); }

void TID3v1::Clear() {
  tag_found_ = false;
  tag_version_ = 1;
  title_.clear();
  artist_.clear();
  album_.clear();
  year_.clear();
  comment_.clear();
  track_ = 0;
  // 255 lies past the 148 names, so GenreName reports empty, and SaveTag writes 255 as the genre
  // byte until an index is set.
  genre_index_ = 255;
}

// Converted from the stored ISO-8859-1 on every call; no UTF-8 form is kept.
std::string TID3v1::Title() const { return Latin1ToUtf8(title_); }
std::string TID3v1::Artist() const { return Latin1ToUtf8(artist_); }
std::string TID3v1::Album() const { return Latin1ToUtf8(album_); }
std::string TID3v1::Year() const { return Latin1ToUtf8(year_); }
std::string TID3v1::Comment() const { return Latin1ToUtf8(comment_); }

std::string TID3v1::GenreName() const {
  return genre_index_ < ID3v1Genres.size() ? ID3v1Genres[genre_index_] : std::string();
}

void TID3v1::SetTitle(std::string_view text) { title_ = FieldValue(text, kTextWidth); }
void TID3v1::SetArtist(std::string_view text) { artist_ = FieldValue(text, kTextWidth); }
void TID3v1::SetAlbum(std::string_view text) { album_ = FieldValue(text, kTextWidth); }
void TID3v1::SetYear(std::string_view text) { year_ = FieldValue(text, kYearWidth); }
// Cut to 30 like the other texts, although a 1.1 block read back keeps only 28 of those bytes.
void TID3v1::SetComment(std::string_view text) { comment_ = FieldValue(text, kTextWidth); }

bool TID3v1::ReadTag(const std::string& path) {
  // Cleared first, so a read that fails or finds no tag leaves every field at its default.
  Clear();
  std::uint64_t file_size = 0;
  TBytes block;
  if (!ReadLastBlock(path, file_size, block)) return false;
  // No marker means no tag; that still counts as success, with TagFound false.
  if (!IsTag(block)) return true;

  tag_found_ = true;
  const std::uint8_t zero = block[kZeroAt], track = block[kTrackAt];
  // Version 1.1 applies when byte 125 is zero and 126 is not, or when 125 is a blank (32) and 126
  // is not. For example, bytes 0 and 7 give track 7, while 0 and 0, or two blanks, give 1.0 with a
  // 30-byte comment.
  tag_version_ = ((zero == 0 && track != 0) || (zero == 32 && track != 32)) ? 2 : 1;
  title_ = FieldText(block, kTitleAt, kTextWidth);
  artist_ = FieldText(block, kArtistAt, kTextWidth);
  album_ = FieldText(block, kAlbumAt, kTextWidth);
  year_ = FieldText(block, kYearAt, kYearWidth);
  if (tag_version_ == 2) {
    // A 1.1 comment ends before byte 125, so only 28 bytes are read; the track byte is kept only
    // in this case, otherwise the track stays 0.
    comment_ = FieldText(block, kCommentAt, kShortCommentWidth);
    track_ = track;
  } else {
    comment_ = FieldText(block, kCommentAt, kTextWidth);
  }
  // Any byte value is kept, including those GenreName cannot name.
  genre_index_ = block[kGenreAt];
  return true;
}

bool TID3v1::RemoveTag(const std::string& path) {
  std::uint64_t file_size = 0;
  TBytes block;
  if (!ReadLastBlock(path, file_size, block)) return false;
  if (!IsTag(block)) return true;
  // Truncates by path to the size minus 128. MakeWritable runs first, and if it fails, nothing
  // about the file changes.
  return MakeWritable(path) &&
         ::truncate(path.c_str(), static_cast<off_t>(file_size - kBlockSize)) == 0;
}

bool TID3v1::SaveTag(const std::string& path) {
  // Built from zero bytes, so unused bytes of each field stay zero.
  TBytes block(kBlockSize, 0);
  PutField(block, 0, "TAG", 3);
  PutField(block, kTitleAt, title_, kTextWidth);
  PutField(block, kArtistAt, artist_, kTextWidth);
  PutField(block, kAlbumAt, album_, kTextWidth);
  PutField(block, kYearAt, year_, kYearWidth);
  // The comment is copied at the full 30-byte width. For a nonzero track, the two writes below
  // then take over its bytes 125 and 126, which makes the block version 1.1.
  PutField(block, kCommentAt, comment_, kTextWidth);
  if (track_ != 0) {
    block[kZeroAt] = 0;
    block[kTrackAt] = track_;
  }
  block[kGenreAt] = genre_index_;

  std::uint64_t file_size = 0;
  TBytes old_block;
  // The old block is read only to learn the size and whether a tag is there; its contents are not
  // reused.
  if (!ReadLastBlock(path, file_size, old_block)) return false;
  // An old tag is overwritten in place rather than cut off first, so a failed write can
  // never leave the file without the tag it had.
  const std::uint64_t offset = IsTag(old_block) ? file_size - kBlockSize : file_size;
  if (!MakeWritable(path)) return false;
  // Opened without O_APPEND or O_TRUNC, so the positioned write alone decides where bytes go and
  // the rest of the file stays as it was.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAt(fd, block, offset);
  // A partly appended tag is taken back, leaving the file as it was.
  if (!ok && offset == file_size) (void)::ftruncate(fd, static_cast<off_t>(file_size));
  // A failed close makes the result false even after a complete write.
  if (::close(fd) != 0) ok = false;
  return ok;
}
