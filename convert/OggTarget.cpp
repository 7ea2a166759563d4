#include <stdexcept>

#include "convert/BatchDriver.h"

void TBatchDriver::ConvertToOGG(TAInfo) { throw std::runtime_error("OGG output is not available yet."); }
