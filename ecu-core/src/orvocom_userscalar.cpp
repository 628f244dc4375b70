#include "orvocom/orvocom_userscalar.h"

#include "orvocom/orvocom_ecuitemcollection.h"

#include "orvo/orvo_stringarg.h"

namespace orvocom {

namespace {

constexpr int MaxChainLength = 256;

} // namespace

RecursiveUserScalarException::RecursiveUserScalarException()
    : orvo::NonFatalException(orvo::translate("Cannot set a circular user scalar reference"))
{
}

int UserScalar::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<UserScalar>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

UserScalar* UserScalar::getChainedScalar(const EcuItemCollection& userScalars) const
{
    return dynamic_cast<UserScalar*>(userScalars.at(m_chainedScalarIndex));
}

void UserScalar::setChainedScalarIndex(std::int32_t index, const EcuItemCollection& userScalars)
{
    const std::int32_t previous = m_chainedScalarIndex;
    m_chainedScalarIndex = index;
    if (index < 0)
        return;
    int length = 0;
    for (const UserScalar* s = getChainedScalar(userScalars); s; s = s->getChainedScalar(userScalars)) {
        if (s == this || ++length >= MaxChainLength) {
            m_chainedScalarIndex = previous;
            throw RecursiveUserScalarException();
        }
    }
}

} // namespace orvocom
