#include "orvocom/orvocom_request.h"

#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom {

namespace {
// Callbacks may attach more records while an emission runs; walk a copy.
template <class F>
void forEach(const std::vector<TransactionOptions>& attached, F f)
{
    const std::vector<TransactionOptions> copy = attached;
    for (const TransactionOptions& o : copy)
        f(o);
}
} // namespace

Request::~Request() = default;

bool Request::blocksQueue()
{
    return false;
}

bool Request::wantsExclusive()
{
    return false;
}

bool Request::buildStreamPacket(Operation&)
{
    return false;
}

void Request::onSent(Operation&, bool& retry, bool&)
{
    retry = false;
}

bool Request::hasStreamWork()
{
    return false;
}

bool Request::suspendsKeepAlive(bool)
{
    return false;
}

bool Request::allowsIdlePoll()
{
    return !suspendsKeepAlive(true);
}

int Request::exchange(Operation&)
{
    return 16;
}

void Request::attach(const TransactionOptions& callbacks)
{
    for (const TransactionOptions& o : m_attached)
        if (o.sharesWith(callbacks))
            return;
    m_attached.push_back(callbacks);
}

void Request::emitOperation(const EcuOperation& record)
{
    forEach(m_attached, [&](const TransactionOptions& o) { o.emitOperation(record); });
}

void Request::emitProgress(double value)
{
    forEach(m_attached, [&](const TransactionOptions& o) { o.emitProgress(value); });
}

void Request::emitFinished(EcuError code)
{
    forEach(m_attached, [&](const TransactionOptions& o) { o.emitFinished(code); });
}

void Request::emitMessage(const orvo::String& text, CommsMsgLevel level)
{
    forEach(m_attached, [&](const TransactionOptions& o) { o.emitMessage(text, level); });
}

void Request::emitFailed(EcuError code)
{
    forEach(m_attached, [&](const TransactionOptions& o) { o.emitFailed(code); });
}

void Request::emitGuiMessage(const orvo::String& text, CommsMsgGui kind)
{
    forEach(m_attached, [&](const TransactionOptions& o) { o.emitGuiMessage(text, kind); });
}

} // namespace orvocom
