#include "teskv4/automationfileoptions.h"

std::uint32_t automationFileOptions = 0;
std::uint32_t automationCallCount = 0;
