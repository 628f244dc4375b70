#include "orvo/orvo_modeldecoratorfoldprivate.h"

namespace orvo {

ModelDecoratorFoldPrivate::~ModelDecoratorFoldPrivate() = default;

bool ModelDecoratorFoldPrivate::equals(const ModelPrivate* other) const
{
    if (other == this)
        return true;
    const auto* fold = dynamic_cast<const ModelDecoratorFoldPrivate*>(other);
    return fold != nullptr && fold->m_key == m_key;
}

} // namespace orvo
