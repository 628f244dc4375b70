#include "orvocom/orvocom_security.h"

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_kivarchive.h"

namespace orvocom {

Security::Security(Kiv* kiv)
{
    for (std::size_t i = 0; i < CharCount; ++i) {
        chars[i].setKiv(kiv);
        chars[i].setName(orvo::String("Security%1").arg(int(i)));
    }
}

void Security::serialize(KivArchive& ar)
{
    std::uint8_t flag = securable ? 1 : 0;
    ar.moveBytes(&flag, 1);
    if (ar.isLoading())
        securable = flag != 0;
    for (SecurityChar& c : chars)
        c.serializeDataRef(ar);
}

} // namespace orvocom
