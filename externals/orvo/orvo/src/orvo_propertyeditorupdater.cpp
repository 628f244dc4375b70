#include "orvo/orvo_propertyeditorupdater.h"

#include "orvo/orvo_stringarg.h"

namespace orvo {

String multipleValueHint()
{
    return translate(L"{Multiple}");
}

} // namespace orvo
