#include "orvocom/orvocom_axesvar.h"

namespace orvocom {

const AxesVar& AxesVar::empty()
{
    static const AxesVar none;
    return none;
}

} // namespace orvocom
