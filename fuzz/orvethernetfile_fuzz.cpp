// Files read from an Ethernet ECU whose replies are arbitrary bytes: the file streams' size
// queries, streamed bursts, lost-block fetches and the combined log-and-setup file. Every read
// ends (the caller's stop check gives up after a bound), never delivers more than the size the
// stream announced, and a combined file read whole starts with a header its reader accepts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvo/orvda_combinedlogsetupreader.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_orvethernetfilelink.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom/comms/orvocom_orvethernetportfileistream.h"
#include "orvocom/comms/orvocom_orvethernetportlogandsetupistream.h"
#include "orvocom/orvocom_ecuerror.h"

namespace {

// Answers every request from the script; once it runs out, nothing answers any more. Each
// answer starts with a control byte: 7 of 8 values answer, the eighth stays silent.
class ScriptedEcu : public orvo::RefCountedGuardedObject, public orvocom::OrvEthernetFileLink
{
public:
    ScriptedEcu(const std::uint8_t* data, std::size_t size) : m_data(data), m_end(data + size) {}

    orvo::RefCountedGuardedObject* linkOwner() override
    {
        return this;
    }
    // The reply decoded as the port decodes it: size (u64) and block size (u32), little-endian.
    std::uint32_t queryFile(std::uint8_t, std::uint64_t* size, std::uint32_t* blockSize) override
    {
        if (!answers())
            return kSilent;
        std::uint8_t reply[12] = {};
        takeInto(reply, sizeof reply);
        std::uint64_t s = 0;
        std::uint32_t b = 0;
        for (int i = 7; i >= 0; --i)
            s = s << 8 | reply[i];
        for (int i = 11; i >= 8; --i)
            b = b << 8 | reply[i];
        *size = s;
        *blockSize = b;
        return b > orvocom::OrvEthernetPort::kMaxBlockSize ? std::uint32_t(orvocom::EcuErrorInvalidResponse) : 0u;
    }
    std::uint32_t readBlock(std::uint8_t, std::uint32_t, void* buffer, unsigned length, unsigned* count) override
    {
        if (!answers())
            return kSilent;
        *count = unsigned(takeInto(buffer, std::min<unsigned>(length, 8u * take())));
        return 0;
    }
    std::uint32_t eraseFile(std::uint8_t, std::uint32_t* code) override
    {
        *code = 0;
        return 0;
    }
    std::uint32_t beginWrite(std::uint8_t, std::uint64_t, std::uint32_t*) override
    {
        return orvocom::EcuErrorNotSupported;
    }
    std::uint32_t writeBlock(std::uint8_t, std::uint32_t, const void*, unsigned) override
    {
        return orvocom::EcuErrorNotSupported;
    }
    std::uint32_t endWrite(std::uint8_t, bool) override
    {
        return 0;
    }
    std::uint32_t requestBlocks(std::uint8_t, std::uint32_t first, std::uint16_t count, unsigned) override
    {
        m_first = first;
        m_count = count;
        return answers() ? 0u : kSilent;
    }
    // One streamed datagram: a block index and its bytes. Control bytes with bit 6 set send raw
    // bytes, the others a datagram for one of the requested blocks, so bursts can complete.
    std::uint32_t read(void* buffer, unsigned length, unsigned* count) override
    {
        const int control = m_data < m_end ? *m_data : 7;
        if (!answers())
            return kSilent;
        std::vector<std::uint8_t> datagram;
        const unsigned n = 8u * take();
        if (!(control & 0x40)) {
            const std::uint32_t index = m_first + (m_count ? std::uint32_t(control) % m_count : 0);
            for (int i = 0; i < 4; ++i)
                datagram.push_back(std::uint8_t(index >> (8 * i)));
        }
        const std::size_t at = datagram.size();
        datagram.resize(at + n);
        datagram.resize(at + takeInto(datagram.data() + at, n));
        const std::size_t copied = std::min<std::size_t>(length, datagram.size());
        if (copied > 0) // an empty datagram has no buffer
            std::memcpy(buffer, datagram.data(), copied);
        *count = unsigned(copied);
        return 0;
    }
    unsigned readTimeoutMs() const override
    {
        return m_timeout;
    }
    void setReadTimeoutMs(unsigned ms) override
    {
        m_timeout = ms;
    }

    std::uint8_t take()
    {
        return m_data < m_end ? *m_data++ : 0;
    }

private:
    static constexpr std::uint32_t kSilent = orvocom::comms::PortTimeout;

    bool answers()
    {
        return m_data < m_end && take() % 8 != 7;
    }
    std::size_t takeInto(void* out, std::size_t n)
    {
        n = std::min<std::size_t>(n, std::size_t(m_end - m_data));
        if (n > 0) // an empty read may come with no buffer
            std::memcpy(out, m_data, n);
        m_data += n;
        return n;
    }

    const std::uint8_t* m_data;
    const std::uint8_t* m_end;
    std::uint32_t m_first = 0;
    std::uint16_t m_count = 0;
    unsigned m_timeout = 100;
};

// The user's cancel, after a bounded number of checks: a silent ECU keeps the streams asking.
class StopAfter : public orvo::PortCanRunChecker
{
public:
    bool canRun() override
    {
        return m_left-- > 0;
    }

private:
    int m_left = 2000;
};

std::vector<std::uint8_t> readAll(orvocom::comms::PortCustomFileIStream& stream, std::uint64_t size, unsigned chunk,
                                  orvo::PortCanRunChecker& checker)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(chunk);
    for (int rounds = 0; rounds < 4096 && out.size() < size; ++rounds) {
        unsigned got = 0;
        const std::uint32_t r = stream.read(buffer.data(), chunk, &got, checker);
        if (got > chunk)
            std::abort();
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        if (r != 0 || got == 0)
            break;
    }
    if (out.size() > size)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // First byte: which file (10 and above: the combined log and setup); second: the read size.
    const std::uint8_t which = data[0] % 11;
    const unsigned chunk = 1 + unsigned(data[1]) * 4;
    orvo::RefCountedGuardedPtr<ScriptedEcu> keep(new ScriptedEcu(data + 2, size - 2));
    ScriptedEcu& ecu = *keep.get();
    StopAfter checker;

    if (which < 10) {
        orvo::RCPtr<orvocom::OrvEthernetPortFileIStream> stream(new orvocom::OrvEthernetPortFileIStream(ecu, which));
        std::uint64_t fileSize = 0;
        if (stream->open(&fileSize, checker) != 0)
            return 0;
        if (ecu.take() & 1)
            stream->seek(std::min<std::uint64_t>(fileSize, ecu.take() * 97u), checker);
        readAll(*stream, fileSize, chunk, checker);
        stream->complete(checker);
        return 0;
    }

    orvo::RCPtr<orvocom::OrvEthernetPortLogAndSetupIStream> stream(new orvocom::OrvEthernetPortLogAndSetupIStream(ecu));
    std::uint64_t fileSize = 0;
    if (stream->open(&fileSize, checker) != 0 || fileSize == 0)
        return 0;
    const std::vector<std::uint8_t> file = readAll(*stream, fileSize, chunk, checker);
    if (file.size() == fileSize) {
        orvo::TConstMemRefStream in(file.data(), std::uint32_t(file.size()));
        try {
            const orvda::CombinedLogSetupReader reader(in);
        } catch (const orvo::Exception&) {
            std::abort(); // the header we made must be one we read
        }
    }
    return 0;
}
