#pragma once
// Test fixture: an engine that performs nothing on a wire. Every request it is asked for is
// recorded as a call; when the GUI thread hands over finished work, each pending request runs
// its effect (writing a file, say), reports an operation record for commands and finishes with
// the result the test scripted for its call (0 unless told). Transactions above it see an
// online ECU with the definition and calibration the test gave the ECU object.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvocom/comms/orvocom_comms_unsecuredatarequest.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvocom::test {

class ScriptedComms : public Comms
{
public:
    struct Call
    {
        std::string what;
        orvo::String path;
        int argument = 0;
        comms::Command command;
        comms::RateSwitch rate;
        ICalibration* calibration = nullptr;
        EcuIdentity identity;
    };

    /// Results per call name, taken in order; 0 once they run out.
    std::map<std::string, std::deque<EcuError>> results;
    /// Calls that make no request.
    std::set<std::string> refused;
    /// Run when the call's request finishes, before it reports.
    std::map<std::string, std::function<void(const Call&)>> effects;
    std::vector<Call> calls;
    int connectRate = 19200;
    int lastRate = 19200;

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.what);
        return out;
    }
    const Call* last(const std::string& what) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }
    void setSecured(bool on) { m_status = on ? (m_status | CommsStatus::Secured) : (m_status & ~CommsStatus::Secured); }

    EcuError connect() override
    {
        m_status = CommsStatus::Connected | CommsStatus::DefinitionLoaded;
        return 0;
    }
    void disconnect(int mode) override
    {
        Call c;
        c.what = "disconnect";
        c.argument = mode;
        calls.push_back(c);
    }
    void onEcuDefinitionLoaded(Kiv* kiv) override { m_definition = kiv; }
    ProtocolInfo protocol() const override { return ProtocolInfo::defaultFor(0); }
    int lastBaudRate() const override { return lastRate; }
    int connectBaudRate() const override { return connectRate; }
    void cancelRequest(std::uint64_t) override {}
    bool connectRequest(std::uint64_t id, const TransactionOptions& callbacks) override
    {
        for (Pending& p : m_pending)
            if (p.id == id) {
                p.callbacks.push_back(callbacks);
                return true;
            }
        return false;
    }
    void processCompleted() override
    {
        std::vector<Pending> now;
        now.swap(m_pending);
        for (Pending& p : now) {
            const Call& call = calls[p.call];
            if (auto e = effects.find(call.what); e != effects.end())
                e->second(call);
            for (const TransactionOptions& o : p.callbacks) {
                if (call.what == "command") {
                    EcuOperation record;
                    record.command = call.command;
                    record.error = p.result;
                    if (call.command.kind == comms::CommandRead)
                        record.data = SmallBuffer(std::vector<std::uint8_t>(call.command.code.size, 0));
                    o.emitOperation(record);
                }
                o.emitFinished(p.result);
            }
        }
    }

    std::uint64_t readWrite(const comms::Command& command, int attempts, int) override
    {
        Call c;
        c.what = "command";
        c.command = command;
        c.argument = attempts;
        return issue(c);
    }
    std::uint64_t readCalibration(ICalibration* calibration) override { return issue(calCall("read cal", calibration)); }
    std::uint64_t writeCalibration(ICalibration* calibration, bool) override
    {
        return issue(calCall("write cal", calibration));
    }
    std::uint64_t programControl() override { return issue(named("store")); }
    std::uint64_t transferBlockKind1(const orvo::String& path, bool eraseAfter) override
    {
        return issue(named("read log", path, eraseAfter ? 1 : 0));
    }
    std::uint64_t transferBlock(const orvo::String& path, const EcuIdentity& identity) override
    {
        Call c = named("program firmware", path);
        c.identity = identity;
        return issue(c);
    }
    std::uint64_t transferBlockRecovery(const orvo::String& path, const EcuIdentity& identity) override
    {
        Call c = named("recover", path);
        c.identity = identity;
        return issue(c);
    }
    std::uint64_t transferBlockKind7() override { return issue(named("erase log")); }
    std::uint64_t transferBlockKind8(const orvo::String& path) override { return issue(named("read history", path)); }
    std::uint64_t transferBlockKind9(const orvo::String& path) override { return issue(named("write history", path)); }
    std::uint64_t transferBlockKind10(int kind, const orvo::String& path) override
    {
        return issue(named("write file", path, kind));
    }
    std::uint64_t transferBlockKind11(int kind, const orvo::String& path) override
    {
        return issue(named("read file", path, kind));
    }
    std::uint64_t transferBlockKind12(int kind) override { return issue(named("erase file", {}, kind)); }
    std::uint64_t switchTransferRate(const comms::RateSwitch& rate) override
    {
        Call c = named("rate", {}, rate.rateA);
        c.rate = rate;
        return issue(c);
    }

private:
    struct Pending
    {
        std::uint64_t id;
        std::size_t call;
        EcuError result;
        std::vector<TransactionOptions> callbacks;
    };

    static Call named(const std::string& what, const orvo::String& path = {}, int argument = 0)
    {
        Call c;
        c.what = what;
        c.path = path;
        c.argument = argument;
        return c;
    }
    static Call calCall(const std::string& what, ICalibration* calibration)
    {
        Call c = named(what);
        c.calibration = calibration;
        return c;
    }
    std::uint64_t issue(const Call& call)
    {
        calls.push_back(call);
        if (refused.count(call.what))
            return 0;
        EcuError result = 0;
        if (auto r = results.find(call.what); r != results.end() && !r->second.empty()) {
            result = r->second.front();
            r->second.pop_front();
        }
        m_pending.push_back({++m_nextId, calls.size() - 1, result, {}});
        return m_nextId;
    }

    std::vector<Pending> m_pending;
    std::uint64_t m_nextId = 0;
};

/// Makes scripted engines; `live` points at the one made last.
class ScriptedFactory : public CommsFactory
{
public:
    explicit ScriptedFactory(int portKind) : CommsFactory(settingsFor(portKind)) {}
    std::unique_ptr<Comms> createComms(const CommsParameters&) override
    {
        auto engine = std::make_unique<ScriptedComms>();
        live = engine.get();
        if (onCreate)
            onCreate(*engine);
        return engine;
    }
    ScriptedComms* live = nullptr;
    std::function<void(ScriptedComms&)> onCreate;

private:
    static CommsSettings settingsFor(int portKind)
    {
        CommsSettings s;
        s.selectedName = orvo::String("scripted");
        s.portType = portKind;
        return s;
    }
};

} // namespace orvocom::test
