#pragma once
// Base of the native engine's requests: the request id, the engine that serves it, the finished
// flag, and the reports every request makes to the mediator and to its attached callbacks.

#include <cstdint>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_request.h"

namespace orvocom::comms {

class OrvoComms;

class OrvoCommsRequest : public Request
{
public:
    /// Takes its id from the engine's mediator.
    explicit OrvoCommsRequest(OrvoComms& engine);
    ~OrvoCommsRequest() override;

    std::uint64_t id() const { return m_id; }
    OrvoComms& engine() const { return m_engine; }

    /// Drops the queued packets, then finishes with 0x1000000.
    void cancel() override;
    bool isFinished() override { return m_finished; }
    int classCode() override { return 0; }
    /// Once: marks the request finished, tells the mediator and the callbacks.
    virtual void finish(EcuError code);

protected:
    /// A status text (translated) to the mediator, the capture and the callbacks.
    void report(const orvo::String& text, CommsMsgLevel level);
    void progress(double fraction);
    void reportError(EcuError code);
    void emitResult(const EcuOperation& record);

    bool m_finished = false;

private:
    OrvoComms& m_engine;
    std::uint64_t m_id;
};

} // namespace orvocom::comms
