#include "orvo/orvo_yesnodefault.h"

namespace orvo {

void describeEnumNames(EnumNames<YesNoDefault>& names, YesNoDefault)
{
    names.setDefault(YesNoDefault::Default);
    names.add(L"Default", YesNoDefault::Default);
    names.add(L"Yes", YesNoDefault::Yes);
    names.add(L"No", YesNoDefault::No);
}

} // namespace orvo
