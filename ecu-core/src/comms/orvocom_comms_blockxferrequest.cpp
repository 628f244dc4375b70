#include "orvocom/comms/orvocom_comms_blockxferrequest.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_filexferstream.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {
constexpr EcuError kSetUpFailed = 15;

struct TypeTexts
{
    std::uint16_t type;
    const char* start;
    const char* done;
    const char* aborted;
    const char* failed;
};

// Types 35 to 37 put the file kind's name into their start texts and the code into %0.
const TypeTexts kTexts[] = {
    {7, "Sending Firmware (fin)...  Do not disconnect the ECU!", "Firmware programming (fin) completed.",
     "Firmware upload aborted.", "Firmware upload failed with code 0x%1."},
    {8, "Receiving Log...", "Log download completed.", "Log download aborted.", "Log download failed with code 0x%1."},
    {9, "Receiving Bootloader Code (fin)...", "Bootloader Code (fin) download completed.",
     "Bootloader Code download aborted.", "Bootloader Code download failed with code 0x%1."},
    {10, "Receiving Application Code (fin)...", "Application Code (fin) download completed.",
     "Application Code download aborted.", "Application Code download failed with code 0x%1."},
    {25, "Programming Firmware (bin)...  Do not disconnect the ECU!", "Firmware programming (bin) completed.",
     "Co-processor Firmware upload aborted.", "Co-processor Firmware upload failed with code 0x%1."},
    {27, "Erasing Log...", "Log erase completed.", "Log erase aborted.", "Log erase failed with code 0x%1."},
    {28, "Receiving Application Code (bin)...", "Application Code (bin) download completed.",
     "Receiving Co-processor Application Code download aborted.",
     "Receiving Co-processor Application Code download failed with code 0x%1."},
    {29, "Receiving Bootloader Code (bin)...", "Bootloader Code (bin) download completed.",
     "Co-processor Bootloader Code download aborted.",
     "Co-processor Bootloader Code download failed with code 0x%1."},
    {31, "Receiving Engine History Log...", "Engine History Log download completed.",
     "Engine History Log download aborted.", "Engine History Log download failed with code 0x%1."},
    {32, "Sending Engine History Log...", "Engine History Log programming completed.",
     "Engine History Log upload aborted.", "Engine History Log upload failed with code 0x%1."},
    {35, "Reading File (type %0)...", "File download completed.", "File download aborted.",
     "File download failed with code 0x%0."},
    {36, "Writing File (type %0)...", "File programming completed.", "File upload aborted.",
     "File upload failed with code 0x%0."},
    {37, "Erasing File (type %0)...", "File erase completed.", "File erase aborted.",
     "File erase failed with code 0x%0."},
    // The calibration's own transfers, when they run through this request.
    {5, "Reading calibration...", "Read calibration completed.", "Read calibration aborted.",
     "Read calibration completed with error code %0."},
    {6, "Writing calibration...", "Write calibration completed.", "Write calibration aborted.",
     "Write calibration completed with error code %0."},
};

const TypeTexts* textsOf(std::uint16_t type)
{
    for (const TypeTexts& t : kTexts)
        if (t.type == type)
            return &t;
    return nullptr;
}

bool isOutput(std::uint16_t type)
{
    switch (type)
    {
    case 7:
    case 25:
    case 32:
    case 36: return false;
    default: return true;
    }
}
} // namespace

BlockXferRequest::BlockXferRequest(OrvoComms& engine, const orvo::String& path, int operation, int option,
                                   int fileKind)
    : OrvoCommsRequest(engine), m_operation(operation), m_path(path), m_fileKind(fileKind), m_option(option)
{
}

BlockXferRequest::BlockXferRequest(OrvoComms& engine, const orvo::String& path, std::uint64_t offset,
                                   std::uint64_t length, int option, int fileKind)
    : OrvoCommsRequest(engine), m_operation(11), m_path(path), m_fileKind(fileKind), m_option(option),
      m_offset(offset), m_length(length)
{
}

BlockXferRequest::BlockXferRequest(OrvoComms& engine, std::unique_ptr<XferStream> stream, std::uint16_t typeCode,
                                   int option, int fileKind)
    : OrvoCommsRequest(engine), m_stream(std::move(stream)), m_givenType(typeCode), m_fileKind(fileKind),
      m_option(option)
{
}

BlockXferRequest::~BlockXferRequest() = default;

std::uint16_t BlockXferRequest::typeForOperation(int operation)
{
    static const std::uint16_t types[] = {7, 8, 9, 10, 29, 28, 25, 27, 31, 32, 36, 35, 37};
    return operation >= 0 && operation <= 12 ? types[operation] : 0;
}

orvo::String BlockXferRequest::fileKindName(int fileKind)
{
    static const char* const names[] = {"Logger Setup",
                                        "Log File",
                                        "Firmware (bin)",
                                        "ECU Definition",
                                        "Bootloader",
                                        "Engine History Log",
                                        "Log Stream Setup",
                                        "Enhanced Logger Setup",
                                        "Extension ECU Definition File",
                                        "ECU Identity",
                                        "ORVLS",
                                        "ORVLD",
                                        "ORVLI",
                                        "ORVLR",
                                        "ORVLB"};
    if (fileKind == -1)
        return {};
    if (fileKind >= 0 && fileKind <= 14)
        return orvo::translate(names[fileKind]);
    return orvo::String(orvo::translate("type %0")).arg(fileKind).str();
}

bool BlockXferRequest::setUp()
{
    try
    {
        if (m_givenType != 0)
            m_typeCode = m_givenType;
        else
        {
            m_typeCode = typeForOperation(m_operation);
            if (m_typeCode == 0)
            {
                m_failed = true;
                finish(kSetUpFailed);
                return false;
            }
            m_stream.reset();
            if (m_typeCode != 27 && m_typeCode != 37)
            {
                if (isOutput(m_typeCode))
                    m_stream = std::make_unique<FileXferOutputStream>(m_path);
                else
                    m_stream = std::make_unique<FileXferInputStream>(m_path);
            }
        }
        const TypeTexts* texts = textsOf(m_typeCode);
        if (!texts)
            throw orvo::Exception(orvo::translate("Block Transfer: Unexpected request type"));
        orvo::String start = orvo::translate(texts->start);
        if (m_typeCode >= 35 && m_typeCode <= 37)
            start = start.arg(fileKindName(m_fileKind)).str();
        report(start, CommsMsgInfo);
        m_handler.reset();
        m_handler = createBlockXferHandler(m_typeCode, m_option, m_stream.get(), engine(), m_fileKind, m_offset,
                                           m_length);
        if (!m_handler)
            throw orvo::Exception(orvo::translate("The port cannot program this kind of file."));
        return true;
    }
    catch (const orvo::Exception& e)
    {
        report(e.message(), CommsMsgError);
    }
    catch (const std::exception& e)
    {
        report(orvo::FromUtf8(e.what()), CommsMsgError);
    }
    catch (...)
    {
        report(orvo::translate("Unknown Error"), CommsMsgError);
    }
    m_failed = true;
    finish(kSetUpFailed);
    return false;
}

void BlockXferRequest::cancel()
{
    m_failed = true;
    if (m_handler)
        m_handler->cancel();
    else
        OrvoCommsRequest::cancel();
}

bool BlockXferRequest::buildPacket(Operation& packet)
{
    if (m_finished)
        return false;
    // A cancelled transfer still has its handler take the ECU out of the block phase.
    if (!m_handler && (m_failed || !setUp()))
        return false;
    return m_handler->buildPacket(packet, engine(), *this);
}

void BlockXferRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    m_replied = true;
    if (m_handler && !m_finished)
        m_handler->onReply(packet, engine(), resend, *this);
}

bool BlockXferRequest::hasWork()
{
    if (m_finished)
        return false;
    return m_handler ? m_handler->hasWork() : !m_failed;
}

bool BlockXferRequest::buildStreamPacket(Operation& packet)
{
    return m_handler && !m_finished && m_handler->buildStreamPacket(packet, engine());
}

void BlockXferRequest::onSent(Operation& packet, bool& retry, bool& discardRest)
{
    retry = discardRest = false;
    if (m_handler)
        m_handler->threadNotify(packet, engine(), retry, discardRest);
}

bool BlockXferRequest::hasStreamWork()
{
    return m_handler && !m_finished && m_handler->hasStreamWork(engine());
}

bool BlockXferRequest::suspendsKeepAlive(bool)
{
    return m_handler && m_handler->suspendsKeepAlive(engine());
}

int BlockXferRequest::exchange(Operation& packet)
{
    return m_handler ? m_handler->exchange(packet, engine()) : 16;
}

orvo::String BlockXferRequest::endText(EcuError code) const
{
    const TypeTexts* texts = textsOf(m_typeCode);
    if (!texts)
        return {};
    if (code == 0)
        return orvo::translate(texts->done);
    if (code & 0x1000000)
        return orvo::translate(texts->aborted);
    if (code == 12 && m_typeCode == 8)
        return orvo::translate("Nothing to download; the log is empty.");
    if (code == 12 && m_typeCode == 27)
        return orvo::translate("Nothing to erase; the log is empty.");
    if (m_typeCode == 5 || m_typeCode == 6)
        return orvo::String(orvo::translate(texts->failed)).argHex8(code).str();
    return orvo::String(orvo::translate(texts->failed)).argHex(code).str();
}

void BlockXferRequest::finish(EcuError code)
{
    if (m_finished)
        return;
    if (m_stream)
    {
        try
        {
            m_stream->close();
        }
        catch (...)
        {
            // The transfer's own result says what went wrong.
        }
    }
    const orvo::String text = endText(code);
    if (!text.empty())
        report(text, CommsMsgInfo);
    OrvoCommsRequest::finish(code);
}

} // namespace orvocom::comms
