#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_ecuoperation.h"

namespace orvocom::comms {

OrvoCommsRequest::OrvoCommsRequest(OrvoComms& engine) : m_engine(engine), m_id(engine.nextRequestId())
{
}

OrvoCommsRequest::~OrvoCommsRequest() = default;

void OrvoCommsRequest::cancel()
{
    m_engine.removePackets(this);
    finish(EcuErrorCancelled);
}

void OrvoCommsRequest::finish(EcuError code)
{
    if (m_finished)
        return;
    m_finished = true;
    orvo::GuardedPtr<OrvoCommsRequest> self(this);
    m_engine.requestFinished(m_id, code);
    if (self)
        emitFinished(code);
}

void OrvoCommsRequest::report(const orvo::String& text, CommsMsgLevel level)
{
    m_engine.requestText(m_id, text, level);
    emitMessage(text, level);
}

void OrvoCommsRequest::progress(double fraction)
{
    m_engine.requestProgress(m_id, fraction);
    emitProgress(fraction);
}

void OrvoCommsRequest::reportError(EcuError code)
{
    m_engine.requestError(m_id, code);
    emitFailed(code);
}

void OrvoCommsRequest::emitResult(const EcuOperation& record)
{
    m_engine.requestData(m_id, record);
    emitOperation(record);
}

} // namespace orvocom::comms
