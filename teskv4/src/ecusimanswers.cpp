// The simulated ECU's answers: one request served in the idle state, the security emulation and
// the block transfers of the six transfer states.

#include "teskv4/ecusimulation.h"

#include <algorithm>
#include <any>
#include <cstring>
#include <thread>

#include "orvo/orvo_crc16.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace {

using orvocom::EcuDataRef;
using orvocom::comms::Command;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kGo = 0x47;
constexpr std::uint8_t kResend = 0x66;
constexpr std::uint8_t kFinished = 0x5A;
constexpr std::uint8_t kAbort = 0x58;

std::uint8_t xorOf(const Bytes& bytes)
{
    std::uint8_t x = 0;
    for (const std::uint8_t b : bytes)
        x ^= b;
    return x;
}

bool overlaps(std::uint64_t a, std::uint64_t aSize, const orvocom::EcuObject* object)
{
    if (!object)
        return false;
    const std::uint64_t b = object->dataRef().address;
    return a < b + object->dataRef().size && b < a + aSize;
}

Bytes fileBytes(const orvo::String& path)
{
    if (path.empty())
        return {};
    try
    {
        if (!orvo::PathExists(path))
            return {};
        const std::string bytes = orvo::ReadFileBytes(path);
        return Bytes(bytes.begin(), bytes.end());
    }
    catch (...)
    {
        return {};
    }
}

void putLe32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

} // namespace

// --- reading and answering ---

bool EcuSimulation::simRead(Bytes& out, unsigned count)
{
    return takeWritten(out, count);
}

bool EcuSimulation::simWrite(const Bytes& bytes)
{

    return supplyReadData(bytes);
}

void EcuSimulation::simPurge()
{
    clearWritten();
}

void EcuSimulation::sendError()
{
    simWrite({0xFF, 0xFF, 0xFF, 0xFF});
    setComok(kComokStart);
}

void EcuSimulation::sendGood(const Bytes& bytes)
{
    simWrite(bytes);
    comokCountDown();
    m_lastGood = std::chrono::steady_clock::now();
}

void EcuSimulation::sendByte(std::uint8_t byte)
{
    simWrite({byte});
}

std::uint8_t EcuSimulation::comok()
{
    return std::uint8_t(m_memory.readObject(m_comok).toInt64());
}

void EcuSimulation::setComok(std::uint8_t value)
{
    if (m_comok)
        m_memory.writeObject(m_comok, orvocom::Var(value, m_comok->getRawType(&m_memory)));
}

void EcuSimulation::comokCountDown()
{
    if (!m_comok)
        return;
    const std::uint8_t now = comok();
    if (now != 0)
        setComok(std::uint8_t(now - 1));
}

bool EcuSimulation::isIdentityArea(std::uint32_t address) const
{
    return address >= kIdentityAddress && address < kIdentityAddress + kIdentityAreaSize;
}

bool EcuSimulation::inCalibrationRegion(std::uint32_t address, std::uint32_t size) const
{
    const std::uint64_t end = std::uint64_t(address) + std::max<std::uint32_t>(size, 1);
    return std::any_of(m_regions.begin(), m_regions.end(),
                       [&](const RegionSpan& r) { return r.length != 0 && address < r.end && r.start < end; });
}

// --- one request ---

void EcuSimulation::serveRequest()
{
    updateRunTime();
    m_request.clear();
    m_answer.clear();
    if (m_slowComms)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!simRead(m_request, 1))
        return;
    if (m_dropNext.exchange(false))
    {
        m_request.clear();
        if (!simRead(m_request, 1))
            return;
    }
    else if (m_repeatNext.exchange(false))
        m_request.insert(m_request.begin(), m_request.front());

    const orvocom::IProtocol& protocol = *m_protocol.protocol;
    Command command;
    for (;;)
    {
        command = Command();
        protocol.decode(m_protocol, m_request.data(), m_request.size(), &command, nullptr);
        int missing = 0;
        if (!protocol.isRequestIncomplete(m_protocol, command, m_request, missing) || missing <= 0)
            break;
        if (!simRead(m_request, unsigned(missing)))
        {
            sendError();
            simPurge();
            return;
        }
    }

    using namespace orvocom::comms;
    const bool extended = (command.flags & Command::ForceExtended) != 0;
    // Only bytes that make no request are purged: a refused request leaves the host's next
    // one, which may already be on its way, to be served.
    switch (command.kind)
    {
    case CommandRead:
    case CommandWrite:
        if (command.code.address == 0xFFFFFFFFu || command.code.address > protocol.maxAddress())
        {
            sendError();
            simPurge();
            break;
        }
        if (command.kind == CommandRead)
            serveMemoryRead(command, extended);
        else
            serveMemoryWrite(command, extended);
        break;
    case CommandExtendedRead:
    case CommandExtendedWrite:
    case CommandExtendedErase: serveBlock(command); break;
    case CommandBlockReplyRead:
    case CommandBlockReplyWrite: simPurge(); break;
    default:
        if (isSecured() || comok() != 0)
        {
            sendError();
            break;
        }
        if (m_request.front() >= 0x60)
            serveDataStream();
        else
            serveCommand();
        break;
    }
}

bool EcuSimulation::serveMemoryRead(const Command& command, bool extended)
{
    const std::uint32_t address = command.code.address;
    const std::uint32_t size = command.code.size;
    if (isSecured() && !isIdentityArea(address) && inCalibrationRegion(address, size))
    {
        sendError();
        return false;
    }
    if (m_request.size() < 2)
    {
        sendError();
        return false;
    }
    m_answer = {m_request[0], m_request[1]};
    if (extended)
    {
        if (m_request.size() < 3)
        {
            sendError();
            return false;
        }
        m_answer.push_back(m_request[2]);
        const std::size_t at = m_answer.size();
        m_answer.resize(at + size);
        m_memory.readBytes(EcuDataRef{address, size, 0}, m_answer.data() + at, nullptr);
        m_answer.push_back(xorOf(m_answer));
    }
    else if (size == 2 || size == 1)
    {
        std::uint8_t bytes[2] = {};
        m_memory.readBytes(EcuDataRef{address, size, 0}, bytes, nullptr);
        if (size == 2)
            m_answer.insert(m_answer.end(), {bytes[0], bytes[1]});
        else
            m_answer.insert(m_answer.end(), {0, bytes[0]});
    }
    else
    {
        sendError();
        return false;
    }
    sendGood(m_answer);
    return true;
}

bool EcuSimulation::passwordEntry(std::uint32_t address, std::uint8_t value)
{
    std::size_t position = orvocom::Security::CharCount;
    for (std::size_t i = 0; i < m_passwordAddresses.size(); ++i)
        if (m_passwordPresent[i] && m_passwordAddresses[i] == address)
        {
            // The expected position wins when one address holds several characters.
            if (position == orvocom::Security::CharCount || i == std::size_t(m_passwordProgress & 0x7F))
                position = i;
        }
    if (position == orvocom::Security::CharCount)
        return false;
    bool unsecured = false;
    {
        std::lock_guard settings(m_settingsMutex);
        if (position != std::size_t(m_passwordProgress & 0x7F))
        {
            m_passwordProgress &= 0x80;
            return true;
        }
        std::uint8_t stored = 0;
        m_memory.readBytes(EcuDataRef{address, 1, 0}, &stored, nullptr);
        if (stored != value)
            return true;
        m_passwordProgress = std::uint8_t((m_passwordProgress & 0x80) | ((m_passwordProgress & 0x7F) + 1));
        if ((m_passwordProgress & 0x7F) < orvocom::Security::CharCount)
            return true;
        m_passwordProgress &= 0x80;
        if (m_secstat)
        {
            const std::int64_t v = m_memory.readObject(m_secstat).toInt64() & ~std::int64_t(0x80);
            m_memory.writeObject(m_secstat, orvocom::Var(std::uint64_t(v), m_secstat->getRawType(&m_memory)));
        }
        m_secured = false;
        unsecured = true;
        // A code of erased bytes opens an ECU whose memory goes with it.
        if (stored == 0xFF)
            m_memory.erase();
    }
    if (unsecured)
        orvo::postSignal(securedChanged, false);
    return true;
}

bool EcuSimulation::serveMemoryWrite(const Command& command, bool extended)
{
    if (m_request.size() < 4)
    {
        sendError();
        return false;
    }
    std::uint32_t address = command.code.address;
    const std::uint32_t size = command.code.size;
    if (isSecured() && !isIdentityArea(address))
    {
        if (passwordEntry(address, m_request[3]))
        {
            // The 13-bit frame is its own answer; an extended frame gets the four bytes of any
            // extended write, which is all its host reads.
            if (extended)
                simWrite({m_request[0], m_request[1], m_request[2], m_request.back()});
            else
                simWrite(m_request);
            return true;
        }
        if (inCalibrationRegion(address, size))
        {
            sendError();
            return false;
        }
    }
    m_answer = {m_request[0], m_request[1], 0, m_request[3]};
    Bytes data;
    if (extended)
        data.assign(m_request.begin() + 3, m_request.begin() + 3 + std::min<std::ptrdiff_t>(size, std::ptrdiff_t(m_request.size()) - 3));
    else if (size == 2)
        data = {m_request[2], m_request[3]};
    else
        data = {m_request[3]};

    if (m_register1 && address == m_register1->dataRef().address)
    {
        m_memory.writeObject(m_register1, orvocom::Var(0, m_register1->getRawType(&m_memory)));
        m_memory.fixChecksums();
        if (m_register2)
        {
            address = m_register2->dataRef().address;
            data.resize(m_register2->dataRef().size, 0);
        }
    }

    const bool readOnly = m_readOnly.load();
    if (extended)
    {
        if (readOnly)
        {
            sendError();
            return false;
        }
        m_memory.writeBytes(EcuDataRef{address, std::uint32_t(data.size()), 0}, data.data(), orvocom::KeepState, true);
        m_answer[2] = m_request[2];
        m_answer[3] = m_request.back();
    }
    else if (size == 2)
    {
        if (readOnly)
            m_memory.readBytes(EcuDataRef{address, 2, 0}, m_answer.data() + 2, nullptr);
        else
        {
            m_memory.writeBytes(EcuDataRef{address, std::uint32_t(data.size()), 0}, data.data(), orvocom::KeepState, true);
            m_answer[2] = m_request[2];
        }
    }
    else if (readOnly)
        m_memory.readBytes(EcuDataRef{address, 1, 0}, m_answer.data() + 3, nullptr);
    else
        m_memory.writeBytes(EcuDataRef{address, std::uint32_t(data.size()), 0}, data.data(), orvocom::KeepState, true);

    if (!readOnly)
        afterWrite(address, std::uint32_t(data.size()));
    sendGood(m_answer);
    return true;
}

void EcuSimulation::afterWrite(std::uint32_t address, std::uint32_t size)
{
    if (m_lastFixedText && m_ftrAck && overlaps(address, size, m_ftrAck))
        m_memory.writeObject(m_ftrAck, orvocom::Var(1, m_ftrAck->getRawType(&m_memory)));
    if (m_teskBaudEx && overlaps(address, size, m_teskBaudEx))
        handleTeskBaudEx();
}

bool EcuSimulation::serveBlock(const Command& command)
{
    using namespace orvocom::comms;
    if (command.kind == CommandExtendedErase)
    {
        sendGood(m_request);
        return true;
    }
    const unsigned number = command.extra.has_value() ? std::any_cast<unsigned>(command.extra) : ~0u;
    if (number >= m_blocks.size() || m_blocks[number].size == 0)
    {
        sendError();
        return false;
    }
    Block& block = m_blocks[number];
    const std::uint64_t offset = command.code.address;
    const std::uint64_t length = command.code.size;
    if (offset + length > block.size || m_request.size() < 6)
    {
        sendError();
        return false;
    }
    if (block.bytes.size() != block.size)
        block.bytes.assign(block.size, 0);
    m_answer.assign(m_request.begin(), m_request.begin() + 6);
    if (command.kind == CommandExtendedWrite)
    {
        if (m_request.size() < 6 + length)
        {
            sendError();
            return false;
        }
        std::copy_n(m_request.begin() + 6, std::size_t(length), block.bytes.begin() + std::ptrdiff_t(offset));
        m_answer.push_back(m_request.back());
    }
    else
    {
        m_answer.insert(m_answer.end(), block.bytes.begin() + std::ptrdiff_t(offset),
                        block.bytes.begin() + std::ptrdiff_t(offset + length));
        m_answer.push_back(xorOf(m_answer));
    }
    sendGood(m_answer);
    return true;
}

bool EcuSimulation::serveDataStream()
{
    const unsigned first = m_request.front() & 0x1F;
    if (!m_logBuffer || first >= m_streamCount)
    {
        sendError();
        return false;
    }
    const std::uint32_t width = std::max<std::uint32_t>(m_logBuffer->dataRef().size, 2);
    const std::uint32_t base = m_logBuffer->dataRef().address;
    m_answer = {m_request.front()};
    Bytes entry(width);
    for (unsigned e = first; e < m_streamCount; ++e)
    {
        m_memory.readBytes(EcuDataRef{std::uint32_t(base + e * width), width, 0}, entry.data(), nullptr);
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < width && i < 4; ++i)
            value = (value << 8) | entry[i];
        if (value == 0)
            continue;
        const EcuDataRef range = orvocom::EcuComCode::fromPackedForm(value, std::min<std::uint32_t>(width, 4)).toAddressRange();
        if (!range.hasAddress() || range.size == 0 || range.size > 32)
        {
            sendError();
            return false;
        }
        const std::size_t at = m_answer.size();
        m_answer.resize(at + range.size);
        m_memory.readBytes(range, m_answer.data() + at, nullptr);
    }
    sendGood(m_answer);
    return true;
}

bool EcuSimulation::serveCommand()
{
    const std::uint8_t b = m_request.front();
    m_phase = 0;
    m_transferSeen = std::chrono::steady_clock::now();
    if (b & 0x10)
    {
        if (b & 0x04)
            m_state = CalibrationUpload;
        else
        {
            m_firmware.clear();
            m_state = FirmwareUpload;
        }
        return true;
    }
    if ((b & 0x4F) == 0)
    {
        sendError();
        return false;
    }
    if ((b & 0x02) == 0)
        m_state = (b & 0x04) ? CalibrationDownload : LogDownload;
    else
        m_state = (b & 0x04) ? BootloaderDownload : FirmwareDownload;
    return true;
}

// --- transfers ---

std::uint32_t EcuSimulation::blockSize() const
{
    const std::uint8_t flags = m_identity[20];
    if ((flags & 0xF0) != 0x90 || (flags & 0x04) == 0)
        return 256;
    switch (m_identity[18])
    {
    case 1: return 128;
    case 2: return 64;
    case 3: return 512;
    // A code the table does not know would make blocks of no bytes; such an ECU keeps 256.
    default: return 256;
    }
}

std::uint8_t EcuSimulation::blockChecksum(const std::uint8_t* bytes, std::size_t count) const
{
    const std::uint8_t flags = m_identity[20];
    if ((flags & 0xF0) == 0x90 && (flags & 0x02) != 0)
        return std::uint8_t(orvo::Crc16(bytes, count, 0xFFFF) & 0xFF);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = std::uint8_t(sum + bytes[i]);
    return sum;
}

void EcuSimulation::finishTransfer()
{
    m_state = Idle;
    m_phase = 0;
    m_image.clear();
    m_image.shrink_to_fit();
}

bool EcuSimulation::transferAbandoned()
{
    // A host that went away mid-transfer would otherwise leave the ECU deaf to every request.
    if (std::chrono::steady_clock::now() - m_transferSeen <= kTransferIdle)
        return false;
    simPurge();
    finishTransfer();
    return true;
}

void EcuSimulation::serveUpload()
{
    if (transferAbandoned())
        return;
    const bool calibration = m_state.load() == CalibrationUpload;
    const std::uint32_t b = blockSize();
    if (m_phase == 0)
    {
        if (m_request.empty())
            m_request.push_back(calibration ? 0x5C : 0x58);
        m_request.resize(1);
        if (!simRead(m_request, 3))
        {
            sendError();
            finishTransfer();
            return;
        }
        m_blockCount = (std::uint32_t(m_request[1]) << 16) | (std::uint32_t(m_request[2]) << 8) | m_request[3];
        if (calibration)
        {
            const std::uint32_t length = m_regions.empty() ? 0 : m_regions.front().length;
            if (m_regions.empty() || m_blockCount != length / b + (length % b ? 1 : 0))
            {
                sendError();
                finishTransfer();
                return;
            }
        }
        else
        {
            const bool tooLarge = std::uint64_t(m_blockCount) * b > kMaxFirmwareBytes;
            const bool locked = m_ispEnable && m_memory.readObject(m_ispEnable).toInt64() != kIspEnableCode;
            if (tooLarge || locked)
            {
                sendError();
                finishTransfer();
                return;
            }
            m_firmware.assign(std::size_t(m_blockCount) * b, 0);
        }
        simWrite(m_request);
        m_offset = 0;
        m_nextBlock = 0;
        m_phase = 1;
        return;
    }
    if (m_phase == 1)
    {
        Bytes byte;
        if (!simRead(byte, 1))
        {
            if (!calibration)
            {
                simPurge();
                sendError();
            }
            return;
        }
        if (byte[0] == kGo)
        {
            sendByte(kGo);
            m_phase = 2;
            m_transferSeen = std::chrono::steady_clock::now();
            return;
        }
        // The host gave up before the first block; the ECU returns to answering requests.
        if (byte[0] == kAbort || byte[0] == kFinished)
        {
            sendByte(byte[0]);
            finishTransfer();
            return;
        }
        sendError();
        return;
    }

    Bytes block;
    if (!simRead(block, b + 1))
    {
        simPurge();
        if (!block.empty() && (block.front() == kAbort || block.front() == kFinished))
        {
            sendByte(block.front());
            finishTransfer();
            return;
        }
        // Nothing at all arrived: the host is still on its way, and a stray answer would
        // land in its next read.
        if (!block.empty())
            sendByte(kResend);
        return;
    }
    m_transferSeen = std::chrono::steady_clock::now();
    if (blockChecksum(block.data(), b) != block[b])
    {
        sendByte(kResend);
        return;
    }
    if (calibration)
    {
        const RegionSpan& region = m_regions.front();
        const std::uint32_t left = region.length > m_offset ? region.length - m_offset : 0;
        const std::uint32_t count = std::min(b, left);
        if (count)
            m_memory.writeBytes(EcuDataRef{region.start + m_offset, count, 0}, block.data(), orvocom::KeepState, true);
        m_offset += b;
        if (m_offset < region.length)
        {
            sendByte(kGo);
            return;
        }
        sendByte(kFinished);
        finishTransfer();
        return;
    }
    if (m_nextBlock < m_blockCount)
        std::copy_n(block.begin(), b, m_firmware.begin() + std::ptrdiff_t(std::size_t(m_nextBlock) * b));
    ++m_nextBlock;
    if (m_nextBlock < m_blockCount)
    {
        sendByte(kGo);
        return;
    }
    {
        std::lock_guard settings(m_settingsMutex);
        m_lastFirmware = m_firmware;
    }
    sendByte(kFinished);
    finishTransfer();
    if (m_external)
        m_endThread = true;
    orvo::postSignal(firmwareUploaded);
}

std::vector<std::uint8_t> EcuSimulation::defaultLog()
{
    Bytes log(kDefaultLogSize, 0);
    static const char title[] = "ECU LOGGING FILE V0.01";
    std::memcpy(log.data(), title, sizeof title - 1);
    log[22] = 0x1A;
    log[23] = 0x0F;
    log[24] = 0x04;
    log[25] = 0x04;
    std::uint16_t code = 0;
    if (m_runTime)
    {
        try
        {
            code = orvocom::EcuComCode::fromDataRef(m_runTime->dataRef()).getCode16();
        }
        catch (const std::exception&)
        {
            code = 0;
        }
    }
    for (int i = 0; i < 15; ++i)
    {
        std::uint8_t* entry = log.data() + 26 + 4 * i;
        entry[0] = std::uint8_t(code >> 8);
        entry[1] = std::uint8_t(code);
        entry[2] = 0;
        entry[3] = i < 7 ? 1 : 8;
    }
    return log;
}

std::vector<std::uint8_t> EcuSimulation::logImage()
{
    const orvo::String setupPath = path(RawSetupPath);
    const orvo::String logPath = path(RawLogPath);
    const bool hasSetup = !setupPath.empty() && orvo::PathExists(setupPath);
    const bool hasLog = !logPath.empty() && orvo::PathExists(logPath);
    if (!hasSetup && !hasLog)
        return defaultLog();
    const Bytes log = hasLog ? fileBytes(logPath) : Bytes();
    if (!hasSetup)
        return log;
    const Bytes setup = fileBytes(setupPath);
    static const char title[] = "ECU LOG AND SETUP 00v01";
    Bytes image(title, title + sizeof title - 1);
    image.push_back(0x1A);
    const std::uint64_t logOffset = hasLog ? 44 + std::uint64_t(setup.size()) : 0;
    putLe32(image, 44);
    putLe32(image, 0);
    putLe32(image, 1);
    putLe32(image, std::uint32_t(logOffset));
    putLe32(image, std::uint32_t(logOffset >> 32));
    image.insert(image.end(), setup.begin(), setup.end());
    image.insert(image.end(), log.begin(), log.end());
    return image;
}

void EcuSimulation::beginDownload()
{
    switch (m_state.load())
    {
    case CalibrationDownload:
        if (m_regions.empty())
            m_image.clear();
        else
        {
            m_image.assign(m_regions.front().length, 0);
            m_memory.readBytes(EcuDataRef{m_regions.front().start, std::uint32_t(m_image.size()), 0}, m_image.data(),
                               nullptr);
        }
        break;
    case LogDownload: m_image = logImage(); break;
    case BootloaderDownload: m_image = fileBytes(path(BootloaderPath)); break;
    default: m_image = fileBytes(path(FirmwarePath)); break;
    }
    const std::uint32_t b = blockSize();
    m_blockCount = std::uint32_t(m_image.size() / b + (m_image.size() % b ? 1 : 0));
    simWrite({std::uint8_t(m_blockCount >> 24), std::uint8_t(m_blockCount >> 16), std::uint8_t(m_blockCount >> 8),
              std::uint8_t(m_blockCount)});
    m_nextBlock = 0;
    m_lastBlock = -1;
    m_phase = 1;
    // Nothing to send: the host has no block to ask for and the ECU serves requests again.
    if (m_blockCount == 0)
        finishTransfer();
}

void EcuSimulation::serveDownload()
{
    if (transferAbandoned())
        return;
    if (m_phase == 0)
    {
        beginDownload();
        return;
    }
    Bytes byte;
    if (!simRead(byte, 1))
        return;
    const std::uint32_t b = blockSize();
    std::int64_t block = -1;
    switch (byte[0])
    {
    case kGo: block = m_nextBlock++; break;
    // Before the first block there is nothing to repeat: the first block goes.
    case kResend: block = m_lastBlock >= 0 ? m_lastBlock : m_nextBlock++; break;
    case kAbort:
    case kFinished:
        sendByte(byte[0]);
        finishTransfer();
        return;
    default: return;
    }
    m_transferSeen = std::chrono::steady_clock::now();
    m_lastBlock = block;
    Bytes out(b + 1, 0);
    const std::uint64_t from = std::uint64_t(block) * b;
    if (from < m_image.size())
        std::copy_n(m_image.begin() + std::ptrdiff_t(from), std::min<std::uint64_t>(b, m_image.size() - from), out.begin());
    out[b] = blockChecksum(out.data(), b);
    simWrite(out);
}
