#include "orvo/orvo_isettings.h"

namespace orvo {

ISettings::~ISettings() = default;

} // namespace orvo
