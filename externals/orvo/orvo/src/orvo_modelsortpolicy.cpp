#include "orvo/orvo_modelsortpolicy.h"

namespace orvo {

ModelSortPolicy::~ModelSortPolicy() = default;

} // namespace orvo
