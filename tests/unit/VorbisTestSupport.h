#pragma once
// Helpers of the Ogg Vorbis tests: where the built encoder module lies, and what
// libvorbisfile decodes from an Ogg file.
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Paths.h"

// The module built beside the program; test binaries live in a sibling folder of it.
inline std::string BuiltVorbisModule() {
  const char* bin = std::getenv("SONIVERT_BIN_DIR");
  return (bin ? std::string(bin) + "/" : ProgramFolder() + "../bin/") + "Vorbis.so";
}

struct TOggDecoded {
  bool opened = false;
  int channels = 0;
  long rate = 0;
  long long frames = 0;
  std::vector<std::string> comments;
};

inline TOggDecoded DecodeOgg(const std::string& path) {
  TOggDecoded decoded;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return decoded;
  decoded.opened = true;
  const vorbis_info* info = ov_info(&file, -1);
  decoded.channels = info->channels;
  decoded.rate = info->rate;
  decoded.frames = ov_pcm_total(&file, -1);
  const vorbis_comment* comment = ov_comment(&file, -1);
  for (int i = 0; i < comment->comments; ++i)
    decoded.comments.emplace_back(comment->user_comments[i]);
  ov_clear(&file);
  return decoded;
}
