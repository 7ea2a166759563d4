#pragma once
// A check that keeps libsndfile away from WAV files it would never finish opening.
#include "platform/audio/BufferedFile.h"

// True when a RIFF, RIFX or RF64 WAVE file has a LIST chunk that libsndfile 1.2 would read
// for ever: it counts the bytes it has read of such a chunk in 32 bits, and an entry whose
// size takes that count past 2^32 starts it over. Leaves the file's position anywhere.
bool HasEndlessListChunk(TBufferedFile& file);
