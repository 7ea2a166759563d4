#pragma once
// The two records that open the Ogg Vorbis encoder, filled for one conversion.
#include <cstdint>
#include <string>

#include "platform/vorbis/VorbisRecords.h"

// The texts the tag record points to; they must outlive the opening of the encoder.
struct TOggTagTexts {
  std::string Artist, Album, Title, Comment, Genre, Encoder, Time;
};

TVorbisEncFormat MakeVorbisEncFormat(int channels, std::uint32_t sample_rate, float quality);
TVorbisEncTags MakeVorbisEncTags(const TOggTagTexts& texts);
