#pragma once
// Inside the audio layer: the table of open decoding streams that every kind of source
// joins, and the code that BASS_ErrorGetCode reports.
#include <memory>

#include "platform/audio/Bass.h"
#include "platform/audio/Decoder.h"

// Puts an open source into the table; its new handle, 0 for none.
HSTREAM AddDecodingStream(std::unique_ptr<TDecoder> decoder);
// What the calling function ends with, for BASS_ErrorGetCode.
void SetBassError(int code);
