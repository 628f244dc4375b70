#include "orvocom/orvocom_iecumediator.h"

#include "orvocom/orvocom_capturenotes.h"
#include "orvocom/orvocom_kiv.h"

namespace orvocom {

IEcuMediator::~IEcuMediator() = default;

void IEcuMediator::onTransactionStarted(EcuTransaction*)
{
}

orvo::String IEcuMediator::getStoredPassword()
{
    return orvo::String();
}

orvo::RefCountedGuardedPtr<Kiv> IEcuMediator::openKiv(const EcuIdentity& identity)
{
    return Kiv::loadKivForIdentity(identity);
}

int IEcuMediator::requestIgnoreCorruptedLogBlocks()
{
    return 0;
}

void IEcuMediator::recordCaptureNote(const orvo::String& text, CommsMsgLevel level)
{
    writeCaptureNote(getCaptureHandle(), level, text);
}

int IEcuMediator::guiMessageLevel(int kind)
{
    switch (kind)
    {
    case 1: return 3;
    case 2: return 2;
    case 4: return 1;
    default: return 0;
    }
}

} // namespace orvocom
