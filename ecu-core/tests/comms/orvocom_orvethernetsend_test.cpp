// Sends from the engine's thread against sends posted to the worker: on every path of the link
// (answers, lost, late, duplicated, damaged and foreign replies, commands, send failures) both
// put the same datagrams on the wire and give the same results, counters and traces.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"

#include "orvocom/comms/orvocom_orvethernetasync.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom_test_ecuresponder.h"

namespace {

using orvocom::test::Bytes;
using orvocom::test::Datagram;
using orvocom::test::EcuResponder;
using orvocom::test::replyTo;

std::string hex(const Bytes& bytes)
{
    std::ostringstream out;
    out << std::hex;
    for (std::uint8_t b : bytes)
        out << unsigned(b) << ' ';
    return out.str();
}

// One port over one responding ECU; every result goes into the log.
struct Link
{
    EcuResponder ecu;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    orvo::RefCountedGuardedPtr<orvocom::OrvEthernetPort> port;
    std::vector<std::string> log;

    void open(bool direct, bool reachable = true)
    {
        orvocom::OrvEthernetTimings timings;
        timings.helloWaitMs = reachable ? 20 : 1; // no hello is ever answered there
        timings.sendWaitMs = 1000;
        timings.writeFailurePauseMs = 5;
        timings.slowCommandTimeoutMs = 300;
        timings.sendsDirectly = direct;
        port = new orvocom::OrvEthernetPort("127.0.0.1", reachable ? ecu.port() : 0, timings);
        port->setCaptureSink(sink);
        note("open", port->open());
        port->setTimeoutAdjust(-90);
        port->setReadTimeout(kAnswered);
    }
    void note(const std::string& what, std::uint32_t result, const Bytes& bytes = {})
    {
        log.push_back(what + " " + std::to_string(result) + " " + hex(bytes));
    }
    // A read that is to time out still waits long enough for a rejected reply to arrive and be
    // dealt with inside it, also under load: where it landed in a later read, the two send paths
    // would differ only by the machine's timing. One that is answered waits longer still.
    static constexpr unsigned kUnanswered = 1000;
    static constexpr unsigned kAnswered = 3000;

    void roundTrip(const Bytes& request, bool answered = true)
    {
        port->setReadTimeout(answered ? kAnswered : kUnanswered);
        port->setExpectedReplyLength(unsigned(request.size()));
        unsigned sent = 99;
        note("write", port->write(request.data(), unsigned(request.size()), &sent), {std::uint8_t(sent)});
        Bytes reply(64, 0);
        unsigned got = 99;
        const std::uint32_t r = port->read(reply.data(), unsigned(reply.size()), &got);
        reply.resize(r == 0 ? got : 0);
        note("read", r, reply);
    }
    Datagram lastReceived()
    {
        return ecu.received().back();
    }
    // What the ECU saw, what the link counted and what it traced, after the log.
    std::vector<std::string> finish()
    {
        if (const auto* c = port->connection())
            log.push_back("counts " + std::to_string(c->sequence()) + " " + std::to_string(c->staleCount()) + " " +
                          std::to_string(c->lateCount()) + " " + std::to_string(c->malformedCount()) + " " +
                          std::to_string(c->helloCount()) + " " + std::to_string(c->timeoutsSinceReply()) + " " +
                          std::to_string(port->timeoutAdjust()));
        for (const Datagram& d : ecu.received())
            log.push_back("wire " + hex(d.raw));
        for (auto kind : {orvo::orvcap::RecordKind::Error, orvo::orvcap::RecordKind::Transmitted,
                          orvo::orvcap::RecordKind::Received, orvo::orvcap::RecordKind::TransmitFailed,
                          orvo::orvcap::RecordKind::ReceiveFailed})
            for (const std::string& t : sink->texts(kind))
                log.push_back("trace " + std::to_string(int(kind)) + " " + t);
        port->close();
        return log;
    }
};

using Handler = EcuResponder::Handler;

// Answers the first data datagram with what `reply` makes of it, the rest as usual.
Handler firstReply(std::function<std::vector<Bytes>(const Datagram&)> reply)
{
    auto first = std::make_shared<bool>(true);
    return [first, reply](const Datagram& d) {
        if (d.isHello() || !*first)
            return EcuResponder::reverseEcho(d);
        *first = false;
        return reply(d);
    };
}

Handler withSequence(std::uint32_t delta)
{
    return firstReply([delta](const Datagram& d) {
        Datagram shifted = d;
        shifted.header.sequence += delta;
        return std::vector<Bytes>{replyTo(shifted, {9})};
    });
}

TEST(OrvEthernetSend, FromTheEngineThreadAsThroughTheWorker)
{
    orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
    struct Case
    {
        const char* name;
        std::function<void(Link&)> run;
    } cases[] = {
        {"answered",
         [](Link& l) {
             for (std::uint8_t i = 0; i < 4; ++i)
                 l.roundTrip({i, 0x20, std::uint8_t(i * 3)});
         }},
        {"lost, then late",
         [](Link& l) {
             l.ecu.setHandler([](const Datagram& d) {
                 return d.isHello() || d.payload[0] != 1 ? EcuResponder::reverseEcho(d) : std::vector<Bytes>{};
             });
             l.roundTrip({1}, false);
             l.ecu.send(replyTo(l.lastReceived(), {0xEE})); // arrives before the next answer
             l.roundTrip({2, 3});
             l.roundTrip({4});
         }},
        {"duplicated",
         [](Link& l) {
             l.ecu.setHandler([](const Datagram& d) {
                 auto replies = EcuResponder::reverseEcho(d);
                 if (!d.isHello())
                     replies.push_back(replies.front());
                 return replies;
             });
             l.roundTrip({1, 2});
             l.roundTrip({3, 4});
         }},
        {"damaged",
         [](Link& l) {
             l.ecu.setHandler(firstReply([](const Datagram& d) {
                 Bytes b = replyTo(d, {9});
                 b[7] ^= 0x55;
                 return std::vector<Bytes>{b};
             }));
             l.roundTrip({5}, false);
             l.roundTrip({6, 7});
         }},
        {"foreign", [](Link& l) {
             l.ecu.setHandler(withSequence(0x1000000));
             l.roundTrip({5}, false);
             l.roundTrip({6});
         }},
        {"stale", [](Link& l) {
             l.roundTrip({1});
             l.roundTrip({2});
             l.ecu.setHandler(withSequence(std::uint32_t(-1)));
             l.roundTrip({5}, false);
             l.roundTrip({6});
         }},
        {"too short", [](Link& l) {
             l.ecu.setHandler(firstReply([](const Datagram&) { return std::vector<Bytes>{{0xFF, 1, 2}}; }));
             l.roundTrip({5}, false);
             l.roundTrip({6});
         }},
        {"commands", [](Link& l) {
             l.ecu.setHandler([](const Datagram& d) {
                 if (d.isHello())
                     return EcuResponder::reverseEcho(d);
                 switch (d.payload[0]) {
                 case 0: return std::vector<Bytes>{replyTo(d, {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0})};
                 case 2: return std::vector<Bytes>{replyTo(d, {3})};
                 case 4: return std::vector<Bytes>{replyTo(d, {1, 2, 3, 4})}; // one byte short
                 default: return std::vector<Bytes>{replyTo(d, {0})};
                 }
             });
             std::uint64_t size = 0;
             std::uint32_t blockSize = 0;
             l.note("query", l.port->queryFile(3, &size, &blockSize), {std::uint8_t(size), std::uint8_t(blockSize >> 8)});
             std::uint32_t code = 0;
             l.note("erase", l.port->eraseFile(3, &code), {std::uint8_t(code)});
             l.note("block", l.port->writeBlock(5, 7, "abc", 3));
             l.note("end", l.port->endWrite(5, false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> logs[2];
        for (bool direct : {false, true}) {
            Link link;
            link.open(direct);
            c.run(link);
            logs[direct] = link.finish();
        }
        EXPECT_EQ(logs[true], logs[false]);
    }

    // Sends that fail: the first of a run is traced, the later ones slowed; the same either way.
    std::vector<std::string> logs[2];
    for (bool direct : {false, true}) {
        Link link;
        link.open(direct, false);
        for (int i = 0; i < 3; ++i)
            link.note("write", link.port->write("ab", 2, nullptr));
        logs[direct] = link.finish();
    }
    EXPECT_EQ(logs[true], logs[false]);
    ASSERT_EQ(1, std::count_if(logs[true].begin(), logs[true].end(),
                               [](const std::string& s) { return s.find("Socket write failure (") != std::string::npos; }));
}

} // namespace
