#include "orvocom/xcp/orvocom_xcprequestpgm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <map>
#include <set>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_pgmpackage.h"
#include "orvocom/xcp/orvocom_xcpcommandtables.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcpwritequeue.h"

namespace orvocom {

namespace {

constexpr std::uint8_t kCmdGetPgmProcessorInfo = 0xCE;
constexpr std::uint8_t kCmdGetSectorInfo = 0xCD;
constexpr std::uint8_t kCmdProgramPrepare = 0xCC;
constexpr std::uint8_t kCmdProgramStart = 0xD2;
constexpr std::uint8_t kCmdProgramClear = 0xD1;
constexpr std::uint8_t kCmdProgramFormat = 0xCB;
constexpr std::uint8_t kCmdProgramVerify = 0xC8;
constexpr std::uint8_t kCmdProgramReset = 0xCF;
constexpr std::uint8_t kResourcePgm = 0x10;
constexpr int kMaxResends = 5;
// An unlock that does not open the resource must not be asked for without end.
constexpr int kMaxUnlocks = 2;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

std::string hex(std::uint32_t value, int digits)
{
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", digits, value);
    return b;
}

std::string hexAuto(std::uint32_t value)
{
    return hex(value, value < 0x100 ? 2 : value < 0x10000 ? 4 : 8);
}

std::string utf8(const orvo::String& s)
{
    return orvo::ToUtf8(s);
}

bool hasBinExtension(const orvo::String& file)
{
    std::string f = utf8(file);
    const std::size_t dot = f.find_last_of('.');
    if (dot == std::string::npos || f.find_first_of("/\\", dot) != std::string::npos)
        return false;
    std::string ext = f.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "bin";
}

std::uint32_t stepBit(PgmStep s)
{
    return 1u << s;
}

} // namespace

XcpRequestPGM::XcpRequestPGM(XcpSession& session, std::uint64_t id, orvo::String packagePath)
    : XcpRequest(session, id), m_packagePath(std::move(packagePath)), m_transfer(session), m_sender(session)
{
    m_suppressIdle = true;
}

XcpRequestPGM::~XcpRequestPGM() = default;

void XcpRequestPGM::cancel()
{
    m_package.reset();
    complete(EcuErrorCancelled);
}

void XcpRequestPGM::fail(EcuError code)
{
    if (!isFinished())
        complete(code);
}

bool XcpRequestPGM::bigEndian() const
{
    return m_session.connectionInfo().bigEndian();
}

const PgmOperation* XcpRequestPGM::currentOperation() const
{
    return m_operationIndex < m_operations.size() ? &m_operations[m_operationIndex] : nullptr;
}

bool XcpRequestPGM::issue()
{
    if (isFinished())
        return false;
    if (m_step == NotStarted)
        return start();
    if (m_rerun && !m_packetOutstanding)
    {
        m_rerun = false;
        runStep();
    }
    refreshProgress();
    return m_packetOutstanding;
}

bool XcpRequestPGM::start()
{
    if (!m_package)
    {
        try
        {
            m_package = std::make_unique<PgmPackage>(m_packagePath);
        }
        catch (const orvo::Exception& e)
        {
            reportError(utf8(e.message()));
            m_step = Finished;
            complete(kFailed);
            return false;
        }
        catch (const std::exception& e)
        {
            reportError(e.what());
            m_step = Finished;
            complete(kFailed);
            return false;
        }
    }
    m_plan.clear();
    m_plan.push_back({stepBit(ProcessorInfo), {}});
    m_plan.push_back({stepBit(SectorAddress) | stepBit(SectorSize), {}});
    if (!m_package->loader().empty())
    {
        m_plan.push_back({stepBit(LoaderPrepare) | stepBit(LoaderDownload), {}});
        m_plan.push_back({stepBit(LoaderEntry), {}});
    }
    m_plan.push_back({stepBit(Start), {}});
    for (std::uint32_t i = 0; i < m_package->firmware().size(); ++i)
    {
        m_plan.push_back({stepBit(EraseAddress) | stepBit(Clear), 2 * i});
        m_plan.push_back({stepBit(Format) | stepBit(Program), 2 * i + 1});
    }
    for (std::uint32_t j = 0; j < m_package->verify().size(); ++j)
        m_plan.push_back({stepBit(Verify), j});
    m_plan.push_back({stepBit(Reset), {}});
    setStep(ProcessorInfo);
    runStep();
    return m_packetOutstanding;
}

std::string XcpRequestPGM::stepName() const
{
    const PgmOperation* op = currentOperation();
    switch (m_step)
    {
    case ProcessorInfo:
        return "Get PGM Processor Information";
    case SectorAddress:
    case SectorSize:
        return "Get Sector Information";
    case LoaderPrepare:
    case LoaderDownload:
        if (m_package && !m_package->loader().empty() && !m_package->loader().front().name.empty())
            return "Program " + utf8(m_package->loader().front().name);
        return "Program Loader Application";
    case LoaderEntry:
        return "Set Loader Entry Point";
    case Start:
        return "Start PGM";
    case EraseAddress:
    case Clear:
        if (op && op->image && !op->image->name.empty())
            return "Erase " + utf8(op->image->name);
        if (op && op->accessMode == 0)
            return "Erase 0x" + hex(op->eraseAddress, 8);
        return "Erase";
    case Format:
    case Program:
        if (op && op->image && !op->image->name.empty())
            return "Program " + utf8(op->image->name);
        if (op && op->accessMode == 0)
            return "Program 0x" + hex(op->programAddress, 8);
        return "Program";
    case Verify:
        if (m_package && m_operationIndex < m_package->verify().size() &&
            !m_package->verify()[m_operationIndex].name.empty())
            return "Verify " + utf8(m_package->verify()[m_operationIndex].name);
        return "Verify " + std::to_string(m_operationIndex + 1);
    case Reset:
        return "Reset";
    case Finished:
        return "Complete";
    default:
        return {};
    }
}

void XcpRequestPGM::setStep(PgmStep step)
{
    if (m_step != NotStarted)
    {
        m_progress = 1.0;
        m_session.postProgress(m_id, 1.0);
    }
    m_step = step;
    std::uint32_t number = 0;
    if (step == Finished)
        number = std::uint32_t(m_plan.size());
    else
        for (std::size_t i = 0; i < m_plan.size(); ++i)
            if ((m_plan[i].steps & stepBit(step)) && (!m_plan[i].index || *m_plan[i].index == m_operationIndex))
            {
                number = std::uint32_t(i + 1);
                break;
            }
    if (number != 0 && number != m_stepNumber)
    {
        m_stepNumber = number;
        reportInfo("Step " + std::to_string(number) + " of " + std::to_string(m_plan.size()) + ": " + stepName());
        refreshProgress();
    }
}

XcpPacketSlot* XcpRequestPGM::send(std::uint32_t timeoutMs)
{
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
    {
        m_rerun = true;
        return nullptr;
    }
    slot->timeoutMs = timeoutMs;
    m_packetOutstanding = true;
    return slot;
}

bool XcpRequestPGM::extractInto(const PgmFileEntry& entry)
{
    try
    {
        m_data.assign(entry.size, 0);
        m_package->extract(entry, m_data.data(), entry.size);
        return true;
    }
    catch (const orvo::Exception& e)
    {
        reportError(utf8(e.message()));
    }
    catch (const std::exception& e)
    {
        reportError(e.what());
    }
    m_data.clear();
    m_step = Finished;
    complete(kFailed);
    return false;
}

void XcpRequestPGM::runStep()
{
    if (isFinished())
        return;
    const auto& t = m_session.settings().timeouts;
    const bool big = bigEndian();
    switch (m_step)
    {
    case ProcessorInfo:
        if (XcpPacketSlot* s = send(t[0]))
            s->command = XcpPacket{kCmdGetPgmProcessorInfo};
        break;
    case SectorAddress:
    case SectorSize:
    {
        const bool size = m_step == SectorSize;
        reportDetail(size ? "GET_SECTOR_INFO (size)" : "GET_SECTOR_INFO (address)");
        if (XcpPacketSlot* s = send(t[0]))
            s->command = XcpPacket{kCmdGetSectorInfo, std::uint8_t(size ? 1 : 0), m_sectorIndex};
        break;
    }
    case LoaderPrepare:
    {
        if (m_package->loader().empty())
        {
            setStep(Start);
            runStep();
            return;
        }
        const PgmFileEntry& loader = m_package->loader().front();
        if (!extractInto(loader))
            return;
        const unsigned ag = m_session.connectionInfo().ag();
        const std::uint32_t units = std::uint32_t((m_data.size() + ag - 1) / ag);
        if (units > 0xFFFF)
        {
            reportError("Loader too large for PROGRAM_PREPARE: " + std::to_string(m_data.size()) + " bytes");
            fail(kFailed);
            return;
        }
        reportDetail("PROGRAM_PREPARE (Write " + utf8(loader.name) + ")");
        if (XcpPacketSlot* s = send(t[2]))
            XcpPacketBuilder(s->command, 4, big).byte(kCmdProgramPrepare).byte(0).word(std::uint16_t(units));
        break;
    }
    case LoaderDownload:
        startLoaderDownload();
        break;
    case LoaderEntry:
    {
        reportDetail("Set Entry Point");
        const std::uint64_t entry = m_package->loader().front().entryPoint.value_or(0);
        if (XcpPacketSlot* s = send(t[0]))
            buildSetMtaCommand(0, std::uint32_t(entry), m_session.connectionInfo(), s->command);
        break;
    }
    case Start:
    {
        if (m_operations.empty() &&
            !planOperations(m_sectors, m_package->firmware(), m_operations, [this](const std::string& e) { reportError(e); }))
        {
            fail(kFailed);
            return;
        }
        if (XcpWriteQueue* writes = m_session.writeQueue())
            writes->discard();
        reportDetail("PROGRAM_START");
        if (XcpPacketSlot* s = send(t[2]))
            s->command = XcpPacket{kCmdProgramStart};
        break;
    }
    case EraseAddress:
    {
        const PgmOperation& op = m_operations[m_operationIndex];
        reportDetail("Set Erase Address 0x" + hexAuto(op.eraseAddress));
        if (XcpPacketSlot* s = send(t[0]))
            buildSetMtaCommand(0, op.eraseAddress, m_session.connectionInfo(), s->command);
        break;
    }
    case Clear:
    {
        const PgmOperation& op = m_operations[m_operationIndex];
        reportDetail("PROGRAM_CLEAR");
        if (XcpPacketSlot* s = send(t[3]))
            XcpPacketBuilder(s->command, 8, big).byte(kCmdProgramClear).byte(op.accessMode).word(0).dword(op.clearSize);
        break;
    }
    case Format:
    {
        const PgmFileEntry& image = *m_operations[m_operationIndex].image;
        reportDetail("PROGRAM_FORMAT");
        if (XcpPacketSlot* s = send(t[0]))
            s->command = XcpPacket{kCmdProgramFormat, image.compressionMethod.value_or(0), image.encryptionMethod.value_or(0),
                                   image.programMethod.value_or(0), image.accessMethod.value_or(0)};
        break;
    }
    case Program:
        startProgramming();
        break;
    case Verify:
    {
        if (m_operationIndex >= m_package->verify().size())
        {
            setStep(Reset);
            runStep();
            return;
        }
        const PgmVerifyEntry& v = m_package->verify()[m_operationIndex];
        const std::uint16_t type = v.type.value_or(4);
        const std::uint32_t value = v.verifyValue.value_or(0);
        reportDetail("Verify " + utf8(v.name) + " (" + std::to_string(type) + ", " + std::to_string(value) + ")");
        if (XcpPacketSlot* s = send(t[2]))
            XcpPacketBuilder(s->command, 8, big)
                .byte(kCmdProgramVerify)
                .byte(v.verifyValue ? 1 : 0)
                .word(type)
                .dword(value);
        break;
    }
    case Reset:
        reportDetail("PROGRAM_RESET");
        if (XcpPacketSlot* s = send(t[4]))
            s->command = XcpPacket{kCmdProgramReset};
        break;
    default:
        break;
    }
}

void XcpRequestPGM::startLoaderDownload()
{
    const PgmFileEntry& loader = m_package->loader().front();
    // A start that found no slot or the MTA taken consumed the buffer; the image is read again.
    if (m_data.empty() && loader.size > 0 && !extractInto(loader))
        return;
    bool started = false;
    if (loader.address)
    {
        const EcuDataRef range{std::uint32_t(*loader.address), std::uint32_t(m_data.size()), 0};
        started = m_transfer.XcpDownload(range, std::move(m_data), *this);
    }
    else
        started = m_transfer.continueDownload(std::move(m_data), *this);
    m_data.clear();
    if (!started)
    {
        m_rerun = true;
        return;
    }
    m_packetOutstanding = m_transfer.outstanding() > 0;
    if (m_transfer.state() == XcpMemoryTransfer::DownloadDone)
    {
        setStep(m_package->loader().front().entryPoint ? LoaderEntry : Start);
        runStep();
    }
}

void XcpRequestPGM::startProgramming()
{
    const PgmOperation& op = m_operations[m_operationIndex];
    const PgmFileEntry& image = *op.image;
    if (op.accessMode == 1)
        reportDetail("Program...");
    else if (!image.name.empty())
        reportDetail("Program " + utf8(image.name) + "...");
    else
        reportDetail("Program 0x" + hex(op.programAddress, 8) + "...");
    if (m_data.empty() && !extractInto(image))
        return;
    m_sender.reset(*this);
    bool started = false;
    if (op.accessMode == 1)
    {
        started = m_sender.startAtMta(std::move(m_data), *this);
    }
    else
    {
        const EcuDataRef range{op.programAddress, std::uint32_t(m_data.size()), 0};
        started = m_sender.XcpProgram(range, std::move(m_data), *this);
    }
    m_data.clear();
    if (!started)
    {
        m_rerun = true;
        return;
    }
    m_packetOutstanding = m_sender.outstanding() > 0;
    if (!m_packetOutstanding)
        handleProgram(nullptr);
}

void XcpRequestPGM::nextOperation()
{
    if (m_operationIndex >= m_operations.size())
    {
        m_operationIndex = 0;
        setStep(Verify);
        runStep();
        return;
    }
    const PgmOperation& op = m_operations[m_operationIndex];
    if (op.erase)
    {
        if (op.accessMode == 0)
            setStep(EraseAddress);
        else if (op.accessMode == 1)
            setStep(Clear);
        else
            return;
    }
    else
        setStep(op.format ? Format : Program);
    runStep();
}

void XcpRequestPGM::retryOrFail(XcpPacketSlot& slot)
{
    if (slot.completion == EcuErrorSecured)
    {
        if (++m_unlocks > kMaxUnlocks)
        {
            fail(slot.completion);
            return;
        }
        m_session.queueUnlock(kResourcePgm);
        m_rerun = true;
        return;
    }
    if (slot.resendCount < kMaxResends)
    {
        slot.flags |= XcpPacketSlot::Resend;
        m_packetOutstanding = true;
        return;
    }
    fail(kFailed);
}

bool XcpRequestPGM::answerHas(const XcpPacketSlot& slot, std::size_t bytes)
{
    if (slot.response.size() >= bytes)
        return true;
    reportError("Answer too short: " + std::to_string(slot.response.size()) + " bytes, " + std::to_string(bytes) +
                " expected");
    fail(kFailed);
    return false;
}

void XcpRequestPGM::onResponse(XcpPacketSlot& slot)
{
    if (isFinished())
        return;
    m_packetOutstanding = false;
    if (m_step == LoaderDownload)
        handleDownload(slot);
    else if (m_step == Program)
        handleProgram(&slot);
    else
        handleAnswer(slot);
    refreshProgress();
}

void XcpRequestPGM::handleDownload(XcpPacketSlot& slot)
{
    m_transfer.onDownloadResponse(slot, *this);
    m_packetOutstanding = m_transfer.outstanding() > 0;
    const int state = m_transfer.state();
    if (state == XcpMemoryTransfer::DownloadDone)
    {
        setStep(m_package->loader().front().entryPoint ? LoaderEntry : Start);
        runStep();
    }
    else if (state == XcpMemoryTransfer::DownloadFailed || state == XcpMemoryTransfer::DownloadFailedTransient)
    {
        reportError("Download Failed");
        fail(m_transfer.failure() != 0 ? m_transfer.failure() : kFailed);
    }
}

void XcpRequestPGM::handleProgram(XcpPacketSlot* slot)
{
    if (slot)
        m_sender.onProgramResponse(*slot, *this);
    m_packetOutstanding = m_sender.outstanding() > 0;
    const std::uint32_t state = m_sender.state();
    if (state == XcpProgramSender::Done)
    {
        reportDetail("Program Succeeded");
        ++m_operationIndex;
        nextOperation();
    }
    else if (state == XcpProgramSender::DoneTransient || state == XcpProgramSender::DoneFailed)
    {
        reportError("Program Failed");
        fail(m_sender.failure() != 0 ? m_sender.failure() : kFailed);
    }
}

void XcpRequestPGM::handleAnswer(XcpPacketSlot& slot)
{
    const EcuError code = slot.completion;
    const bool big = bigEndian();
    if (m_step == Reset)
    {
        if (code != 0 && (code & 0x2000) == 0)
        {
            fail(code);
            return;
        }
        if (code != 0)
            reportDetail("Reset");
        setStep(Finished);
        m_session.setState(XcpSession::Disconnected);
        complete(0);
        return;
    }
    if (m_step == LoaderEntry)
    {
        if (code != 0)
        {
            fail(code);
            return;
        }
        setStep(Start);
        runStep();
        return;
    }
    if (code == kUnknownCommand)
    {
        switch (m_step)
        {
        case ProcessorInfo:
            setStep(LoaderPrepare);
            break;
        case SectorAddress:
        case SectorSize:
            m_sectors.clear();
            setStep(LoaderPrepare);
            break;
        case LoaderPrepare:
            m_data.clear();
            setStep(Start);
            break;
        default:
            fail(kUnknownCommand);
            return;
        }
        runStep();
        return;
    }
    if (code != 0)
    {
        if (m_step == Verify)
            reportError("Verify Error 0x" + xcpHex2(slot.errorByte));
        retryOrFail(slot);
        return;
    }
    switch (m_step)
    {
    case ProcessorInfo:
        if (!answerHas(slot, 3))
            return;
        m_pgmProperties = slot.response[1];
        m_sectorCount = slot.response[2];
        m_sectors.assign(m_sectorCount, PgmSector());
        m_sectorIndex = 0;
        reportDetail("PGM Processor Info: " + std::to_string(m_sectorCount) + " sectors, properties: 0x" +
                     xcpHex2(m_pgmProperties));
        setStep(m_sectorCount > 0 ? SectorAddress : LoaderPrepare);
        break;
    case SectorAddress:
    {
        if (!answerHas(slot, 8))
            return;
        PgmSector& s = m_sectors[m_sectorIndex];
        s.clearSequence = slot.response[1];
        s.programSequence = slot.response[2];
        s.programmingMethod = slot.response[3];
        s.address = xcpDword(slot.response.data() + 4, big);
        const std::string n = std::to_string(m_sectorIndex);
        reportDetail("Sector " + n + ", clear " + std::to_string(s.clearSequence) + " / program " +
                     std::to_string(s.programSequence) + " / method: 0x" + xcpHex2(s.programmingMethod));
        reportDetail("Sector " + n + ", address: 0x" + hex(s.address, 8));
        setStep(SectorSize);
        break;
    }
    case SectorSize:
    {
        if (!answerHas(slot, 8))
            return;
        PgmSector& s = m_sectors[m_sectorIndex];
        s.size = xcpDword(slot.response.data() + 4, big);
        reportDetail("Sector " + std::to_string(m_sectorIndex) + ", size: 0x" + hex(s.size, 8));
        ++m_sectorIndex;
        if (m_sectorIndex < m_sectorCount)
        {
            setStep(SectorAddress);
            break;
        }
        if (!checkSequences(m_sectors, [this](const std::string& e) { reportError(e); }))
        {
            fail(kFailed);
            return;
        }
        m_sectorIndex = 0;
        setStep(LoaderPrepare);
        break;
    }
    case LoaderPrepare:
        setStep(LoaderDownload);
        break;
    case Start:
    {
        if (!answerHas(slot, 7))
            return;
        const std::uint8_t mode = slot.response[2];
        const std::uint8_t maxCto = slot.response[3];
        const std::uint8_t maxBs = slot.response[4];
        const std::uint8_t minSt = slot.response[5];
        const std::uint8_t queue = slot.response[6];
        reportDetail("PGM Start: mode=" + xcpHex2(mode) + ", max_cto=" + std::to_string(maxCto) + ", max_bs=" +
                     std::to_string(maxBs) + ", min_st=" + std::to_string(minSt) + ", queue_size=" +
                     std::to_string(queue));
        m_sender.setMasterBlockMode((mode & 0x01) != 0);
        m_sender.setMaxCto(maxCto);
        // A block of no packets would leave the image unsent yet the sender done.
        m_sender.setMaxBs(std::max<std::uint8_t>(maxBs, 1));
        m_sender.setMinSt(minSt);
        m_operationIndex = 0;
        nextOperation();
        return;
    }
    case EraseAddress:
        setStep(Clear);
        break;
    case Clear:
        ++m_operationIndex;
        nextOperation();
        return;
    case Format:
        setStep(Program);
        break;
    case Verify:
        reportDetail("Verify OK: " + std::to_string(m_operationIndex));
        ++m_operationIndex;
        setStep(Verify);
        break;
    default:
        return;
    }
    runStep();
}

void XcpRequestPGM::refreshProgress()
{
    if (m_step == Finished)
    {
        if (m_progress != 1.0)
        {
            m_progress = 1.0;
            m_session.postProgress(m_id, 1.0);
        }
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_progressTime < kProgressInterval)
        return;
    m_progressTime = now;
    double fraction = m_progress;
    if (m_step == Program)
        fraction = m_sender.dataLength() == 0 ? 0.0 : double(m_sender.offset()) / double(m_sender.dataLength());
    if (fraction != m_progress)
    {
        m_progress = fraction;
        m_session.postProgress(m_id, fraction);
    }
}

bool XcpRequestPGM::checkSequences(const std::vector<PgmSector>& sectors,
                                   const std::function<void(const std::string&)>& error)
{
    std::set<std::uint8_t> seen;
    for (const PgmSector& s : sectors)
    {
        for (const std::uint8_t n : {s.clearSequence, s.programSequence})
            if (!seen.insert(n).second)
            {
                error("Sector clear sequence " + std::to_string(n) + " used more than once");
                return false;
            }
    }
    return true;
}

bool XcpRequestPGM::planOperations(const std::vector<PgmSector>& ecuSectors, const std::vector<PgmFileEntry>& firmware,
                                   std::vector<PgmOperation>& operations,
                                   const std::function<void(const std::string&)>& error)
{
    operations.clear();
    std::map<std::uint32_t, const PgmFileEntry*> byAddress;
    std::map<std::uint32_t, const PgmFileEntry*> bySector;
    std::set<const PgmFileEntry*> unmapped;
    for (const PgmFileEntry& e : firmware)
    {
        if (e.address)
            byAddress.emplace(std::uint32_t(*e.address), &e);
        if (e.sectorNumber)
            bySector.emplace(*e.sectorNumber, &e);
        unmapped.insert(&e);
    }

    std::vector<PgmSector> sectors = ecuSectors;
    const bool pseudo = sectors.empty();
    if (pseudo)
    {
        int largest = 0;
        for (const PgmFileEntry& e : firmware)
        {
            PgmSector s;
            s.address = std::uint32_t(e.address.value_or(0));
            s.size = e.clearSize.value_or(e.size);
            s.clearSequence = e.clearSequence.value_or(0);
            s.programSequence = e.programSequence.value_or(0);
            largest = std::max({largest, int(e.clearSequence.value_or(0)), int(e.programSequence.value_or(0))});
            sectors.push_back(s);
        }
        int next = largest;
        for (std::size_t i = 0; i < firmware.size(); ++i)
            if (!firmware[i].clearSequence)
                sectors[i].clearSequence = std::uint8_t(++next);
        for (std::size_t i = 0; i < firmware.size(); ++i)
            if (!firmware[i].programSequence)
                sectors[i].programSequence = std::uint8_t(++next);
    }

    for (std::size_t index = 0; index < sectors.size(); ++index)
    {
        const PgmSector& sector = sectors[index];
        const PgmFileEntry* image = nullptr;
        // A pseudo-sector stands for the entry it was made from.
        if (pseudo)
            image = &firmware[index];
        else if (auto it = bySector.find(std::uint32_t(index)); it != bySector.end())
            image = it->second;
        else if (auto at = byAddress.find(sector.address); at != byAddress.end())
            image = at->second;
        if (!image)
            continue;
        unmapped.erase(image);
        if (image->ignore)
            continue;
        PgmOperation erase;
        erase.sequence = sector.clearSequence;
        erase.erase = true;
        erase.programAddress = image->address ? std::uint32_t(*image->address) : sector.address;
        erase.eraseAddress = image->clearAddress ? std::uint32_t(*image->clearAddress) : erase.programAddress;
        erase.clearSize = image->clearSize.value_or(sector.size);
        erase.accessMode = image->accessMethod.value_or(0);
        erase.image = image;
        operations.push_back(erase);
        if (image->clearOnly)
            continue;
        if (!hasBinExtension(image->file))
        {
            error("Unsupported file type: " + utf8(image->file));
            error("Only .bin format files supported today");
            operations.clear();
            return false;
        }
        PgmOperation program = erase;
        program.erase = false;
        program.sequence = sector.programSequence;
        program.format = image->compressionMethod || image->encryptionMethod || image->programMethod ||
                         image->accessMethod;
        operations.push_back(program);
    }
    for (const PgmFileEntry& e : firmware)
        if (unmapped.count(&e))
            error("PGM File " + utf8(e.name) + " (" + utf8(e.file) + ") not mapped to a sector, possibly the address "
                  "does not match that returend in sector list from ECU.");
    std::stable_sort(operations.begin(), operations.end(),
                     [](const PgmOperation& a, const PgmOperation& b) { return a.sequence < b.sequence; });
    return true;
}

} // namespace orvocom
