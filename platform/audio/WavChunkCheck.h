#pragma once
// Keeps libsndfile away from the broken WAV chunks it would never finish reading.
#include <sys/types.h>

#include <optional>

#include "platform/audio/BufferedFile.h"

// How much of a file libsndfile may see. For a RIFF, RIFX or RF64 WAVE file that is up to the
// first chunk other than the audio's that claims to run past the file's end (such a chunk is
// cut off, and all after it): libsndfile 1.2 can loop for ever on one. Empty when the file
// has a LIST chunk that it would read for ever: it counts the bytes it has read of such a
// chunk in 32 bits, and an entry whose size takes that count past 2^32 starts it over. Any
// other file is seen whole. Leaves the file's position anywhere.
std::optional<off_t> LengthForLibsndfile(TBufferedFile& file);
