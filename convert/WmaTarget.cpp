#include <stdexcept>

#include "convert/BatchDriver.h"

void TBatchDriver::ConvertToWMA(TAInfo) { throw std::runtime_error("WMA output is not available yet."); }

std::int32_t TBatchDriver::ChooseWMABitrate(std::int32_t, bool) const { return 128000; }
