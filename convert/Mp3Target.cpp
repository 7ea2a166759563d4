#include <stdexcept>

#include "convert/BatchDriver.h"

void RequestAbort() { AbortRequested = true; }

void TBatchDriver::ConvertToMP3(TAInfo) { throw std::runtime_error("MP3 output is not available yet."); }

void TBatchDriver::LameProgress(void*, std::uint16_t percent_complete) { ShowProgress(percent_complete); }
