#pragma once
// A three-way choice whose third state defers to a default elsewhere.

#include "orvo/orvo_enumnames.h"

namespace orvo {

enum class YesNoDefault : int { No = 0, Yes = 1, Default = 2 };

/// "Default", "Yes", "No"; unknown names read as Default.
void describeEnumNames(EnumNames<YesNoDefault>& names, YesNoDefault);

} // namespace orvo
