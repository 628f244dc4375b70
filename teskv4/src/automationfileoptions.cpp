#include "teskv4/automationfileoptions.h"

std::uint32_t automationFileOptions = 0;
