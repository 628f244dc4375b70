#include "orvo/orvo_irename.h"

namespace orvo {

IRename::~IRename() = default;

} // namespace orvo
