#pragma once
// The choice of a WMA bitrate from the rates the encoder offers.
#include <cstdint>

#include "platform/audio/Bass.h"

// The offered rate (a 0-terminated list in bit/s) nearest to wanted; on equal distances the
// earlier rate stays. 128000 without a list or with an empty one.
std::int32_t NearestWMABitrate(const DWORD* offered, std::int64_t wanted);
