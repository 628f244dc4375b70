#include "orvo/orvo_messagedelegate.h"

namespace orvo {

MessageDelegate::~MessageDelegate() = default;

} // namespace orvo
