#pragma once
// Whether an MP3 file holds as many bytes as its encoder said it wrote.
#include <string>

// True when the first MPEG audio frame of the file (right after an ID3v2 tag, if any) carries
// a Xing or Info header with a byte count, and the file holds exactly that many bytes from
// that frame on, an ID3v1 tag at its end left out. A file cut short, one with audio appended,
// or one whose header lacks the count gives false.
bool StatedStreamSizeMatches(const std::string& path);
