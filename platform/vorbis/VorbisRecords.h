#pragma once
// The interface of the Ogg Vorbis encoder module "Vorbis.so": the two records its opening
// call takes and the signatures of its entry points. The program and the module both
// include this header, so they cannot disagree.
#include <cstddef>
#include <cstdint>

// The format record: 260 bytes, all zero but the fields named here.
struct TVorbisEncFormat {
  std::uint32_t Reserved0 = 0;
  std::uint32_t Reserved1 = 0;
  std::uint32_t Size = 260;      // the size of the record
  std::uint32_t Channels = 0;    // 1 or 2
  std::uint32_t SampleRate = 0;  // Hz
  std::uint8_t Zero20[16] = {};
  float Quality = 0;  // 0.1 to 1.0, the Vorbis VBR quality scale
  std::uint8_t Zero40[220] = {};
};
static_assert(sizeof(float) == 4);
static_assert(offsetof(TVorbisEncFormat, Size) == 8);
static_assert(offsetof(TVorbisEncFormat, Channels) == 12);
static_assert(offsetof(TVorbisEncFormat, SampleRate) == 16);
static_assert(offsetof(TVorbisEncFormat, Quality) == 36);
static_assert(sizeof(TVorbisEncFormat) == 260);

// The tag record. Its addresses are 64 bits wide on this platform, so the record keeps the
// order of its 32-bit original (five numbers, then nine text addresses) but not its 56-byte
// size: a 4-byte gap after the numbers aligns the addresses, and the record is 96 bytes
// long. Its Size field holds that size, which lets the module recognise the layout. Texts
// are zero-terminated UTF-8; null means no text.
struct TVorbisEncTags {
  std::uint32_t Size = sizeof(TVorbisEncTags);
  std::uint32_t Reserved4 = 1;
  std::uint32_t Reserved8 = 1;
  std::uint32_t Reserved12 = 44;
  std::uint32_t Reserved16 = 1;
  std::uint32_t AlignmentGap = 0;
  const char* Artist = nullptr;
  const char* Album = nullptr;
  const char* Title = nullptr;
  const char* Comment = nullptr;
  const char* Unused1 = nullptr;
  const char* Unused2 = nullptr;
  const char* Genre = nullptr;
  const char* Encoder = nullptr;  // the encoding program's name
  const char* Time = nullptr;     // the time of day the encoding started
};
static_assert(sizeof(void*) == 8, "the tag record layout is defined for 64-bit Linux");
static_assert(offsetof(TVorbisEncTags, Reserved16) == 16);
static_assert(offsetof(TVorbisEncTags, Artist) == 24);
static_assert(offsetof(TVorbisEncTags, Album) == 32);
static_assert(offsetof(TVorbisEncTags, Title) == 40);
static_assert(offsetof(TVorbisEncTags, Comment) == 48);
static_assert(offsetof(TVorbisEncTags, Genre) == 72);
static_assert(offsetof(TVorbisEncTags, Encoder) == 80);
static_assert(offsetof(TVorbisEncTags, Time) == 88);
static_assert(sizeof(TVorbisEncTags) == 96);

// Results of the entry points.
inline constexpr std::int32_t VbOk = 0;
inline constexpr std::int32_t VbBadArgument = 1;     // a record, handle, count or pointer
inline constexpr std::int32_t VbNotSupported = 2;    // channels, rate or quality refused
inline constexpr std::int32_t VbOutputTooLarge = 3;  // the last bytes did not fit the buffer

extern "C" {
// Opens an encoder. Gives back the nominal bitrate in bit/s (informative), the size in
// bytes of both buffers the caller must use, and the encoder handle.
using TVbEncOpen = std::int32_t(const TVorbisEncFormat* format, const TVorbisEncTags* tags,
                                std::uint32_t* nominal_bitrate, std::uint32_t* buffer_size,
                                std::uint32_t* encoder);
// Encodes sample_count 16-bit values (all channels together, whole frames, at most the
// buffer size in bytes) and gives back the Ogg bytes that are ready, at most the buffer size.
using TVbEncWrite = std::int32_t(std::uint32_t encoder, std::uint32_t sample_count, const void* pcm,
                                 void* output, std::uint32_t* output_length);
// Ends the stream, gives back its last Ogg bytes and closes the encoder.
using TVbEncClose = std::int32_t(std::uint32_t encoder, void* output, std::uint32_t* output_length);
}
