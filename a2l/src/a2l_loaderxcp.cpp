// The loader's XCP steps: transport settings and time-outs from the MODULE's IF_DATA,
// seed-and-key libraries, MOD_PAR with its memory segments, and regions derived from
// characteristic memory. Also the generic IF_DATA value readers and the standalone readers.

#include <limits>

#include "a2l_loaderA2L.h"
#include "orvocom/orvocom_addressrangeset.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"

namespace orvocom {

// --- generic IF_DATA values ---

namespace ifdata {

A2L::Object* taggedValue(const A2L::DynamicBlock& block, std::string_view tag)
{
    for (std::size_t i = 0; i < block.items.size(); ++i)
        if (const A2L::Identifier* id = block.asIdentifier(i); id && id->text() == tag)
            return block.item(i + 1);
    return nullptr;
}

std::ptrdiff_t nextBlock(const A2L::DynamicBlock& block, std::string_view name, std::ptrdiff_t position)
{
    for (std::size_t i = std::size_t(position + 1); i < block.items.size(); ++i)
        if (const A2L::DynamicBlock* b = block.asBlock(i); b && b->name.text() == name)
            return std::ptrdiff_t(i);
    return -1;
}

std::optional<std::string> textOf(const A2L::Object* item)
{
    if (!item)
        return std::nullopt;
    switch (item->kind()) {
    case A2L::Kind::String:
    case A2L::Kind::Identifier: return std::string(static_cast<const A2L::String*>(item)->text());
    case A2L::Kind::Enum: return std::string(static_cast<const A2L::Enum*>(item)->valueName());
    default: return std::nullopt;
    }
}

namespace {

template <class T>
bool read(const A2L::Object* item, std::int64_t& value, int& bits, bool& isSigned)
{
    if (item->kind() != A2L::Integer<T>::kKind)
        return false;
    value = static_cast<std::int64_t>(static_cast<const A2L::Integer<T>*>(item)->value());
    bits = int(sizeof(T) * 8);
    isSigned = std::is_signed_v<T>;
    return true;
}

} // namespace

std::optional<std::int64_t> integerOf(const A2L::Object* item, std::int64_t low, std::int64_t high, int targetBits)
{
    if (!item)
        return std::nullopt;
    std::int64_t v = 0;
    int bits = 0;
    bool isSigned = false;
    std::uint64_t u = 0;
    if (item->kind() == A2L::Integer<unsigned long long>::kKind) {
        u = static_cast<const A2L::Integer<unsigned long long>*>(item)->value();
        bits = 64;
    } else if (read<signed char>(item, v, bits, isSigned) || read<unsigned char>(item, v, bits, isSigned) ||
               read<short>(item, v, bits, isSigned) || read<unsigned short>(item, v, bits, isSigned) ||
               read<int>(item, v, bits, isSigned) || read<unsigned int>(item, v, bits, isSigned) ||
               read<long long>(item, v, bits, isSigned)) {
        u = static_cast<std::uint64_t>(v);
    } else {
        return std::nullopt;
    }
    const bool targetSigned = low < 0;
    const std::uint64_t mask = targetBits == 64 ? ~0ull : ((1ull << targetBits) - 1);
    if (bits == targetBits || bits < targetBits) {
        // Same width: bit for bit; narrower: already sign- or zero-extended by its type.
        std::uint64_t bitsValue = u & mask;
        if (targetSigned && (bitsValue >> (targetBits - 1)) & 1)
            return static_cast<std::int64_t>(bitsValue | ~mask);
        return static_cast<std::int64_t>(bitsValue);
    }
    if (bits == 64 && !isSigned) {
        if (u > static_cast<std::uint64_t>(high))
            throw A2L::bad_numeric_cast();
        return static_cast<std::int64_t>(u);
    }
    if (v < low || v > high)
        throw A2L::bad_numeric_cast();
    return v;
}

std::optional<std::uint8_t> u8Of(const A2L::Object* item)
{
    if (auto v = integerOf(item, 0, 255, 8))
        return static_cast<std::uint8_t>(*v);
    return std::nullopt;
}

std::optional<std::uint16_t> u16Of(const A2L::Object* item)
{
    if (auto v = integerOf(item, 0, 65535, 16))
        return static_cast<std::uint16_t>(*v);
    return std::nullopt;
}

std::optional<std::uint32_t> u32Of(const A2L::Object* item)
{
    if (auto v = integerOf(item, 0, 4294967295ll, 32))
        return static_cast<std::uint32_t>(*v);
    return std::nullopt;
}

std::optional<std::int32_t> i32Of(const A2L::Object* item)
{
    if (auto v = integerOf(item, -2147483648ll, 2147483647ll, 32))
        return static_cast<std::int32_t>(*v);
    return std::nullopt;
}

} // namespace ifdata

namespace {

using namespace ifdata;

/// A keyword looked up in a small table; the field stays as it was for any other text.
template <class T>
void readKeyword(const A2L::DynamicBlock& block, std::string_view tag,
                 std::initializer_list<std::pair<std::string_view, int>> table, T& field)
{
    if (auto text = textOf(taggedValue(block, tag)))
        for (const auto& [keyword, code] : table)
            if (*text == keyword)
                field = static_cast<T>(code);
}

template <class T, class F>
void readOptional(const A2L::DynamicBlock& block, std::string_view tag, F reader, std::optional<T>& field)
{
    field = reader(taggedValue(block, tag));
}

/// A tag without a value (MAX_DLC_REQUIRED, VARIABLE): its presence, also as a block's last item.
bool flag(const A2L::DynamicBlock& block, std::string_view tag)
{
    for (std::size_t i = 0; i < block.items.size(); ++i)
        if (const A2L::Identifier* id = block.asIdentifier(i); id && id->text() == tag)
            return true;
    return false;
}

void readCan(const A2L::DynamicBlock& b, XcpOnCanSettings& s)
{
    readOptional(b, "CAN_ID_MASTER", u32Of, s.canIdMaster);
    readOptional(b, "CAN_ID_SLAVE", u32Of, s.canIdSlave);
    readOptional(b, "CAN_ID_BROADCAST", u32Of, s.canIdBroadcast);
    readOptional(b, "BAUDRATE", u32Of, s.baudRate);
    readOptional(b, "SAMPLE_POINT", u8Of, s.samplePoint);
    readOptional(b, "BTL_CYCLES", u8Of, s.btlCycles);
    readOptional(b, "SJW", u8Of, s.sjw);
    readKeyword(b, "SAMPLE_RATE", {{"SINGLE", 1}, {"TRIPLE", 3}}, s.sampleRate);
    readKeyword(b, "SYNC_EDGE", {{"SINGLE", 1}, {"DUAL", 2}}, s.syncEdge);
    s.maxDlcRequired = flag(b, "MAX_DLC_REQUIRED");
    for (std::ptrdiff_t i = nextBlock(b, "DAQ_LIST_CAN_ID", -1); i >= 0; i = nextBlock(b, "DAQ_LIST_CAN_ID", i)) {
        const A2L::DynamicBlock& d = *b.asBlock(std::size_t(i));
        XcpDaqListCanId entry;
        entry.daqListNumber = u16Of(d.item(0)).value_or(0);
        entry.variable = flag(d, "VARIABLE");
        entry.fixedCanId = u32Of(taggedValue(d, "FIXED"));
        s.daqListCanIds.push_back(entry);
    }
}

void readIp(const A2L::DynamicBlock& b, XcpOnIpSettings& s)
{
    if (auto v = u16Of(b.item(0)))
        s.version = *v;
    if (auto v = u16Of(b.item(1)))
        s.port = *v;
    s.hostName = textOf(taggedValue(b, "HOST_NAME"));
    s.address = textOf(taggedValue(b, "ADDRESS"));
    s.ipv6Address = textOf(taggedValue(b, "IPV6"));
    readOptional(b, "MAX_BUS_LOAD", u32Of, s.maxBusLoad);
    readOptional(b, "MAX_BIT_RATE", u32Of, s.maxBitRate);
    readKeyword(b, "PACKET_ALIGNMENT",
                {{"PACKET_ALIGNMENT_8", 0}, {"PACKET_ALIGNMENT_16", 1}, {"PACKET_ALIGNMENT_32", 2}},
                s.packetAlignment);
}

const A2L::IF_DATA* firstXcp(const A2L::List<A2L::IF_DATA>& list)
{
    for (const A2L::IF_DATA& d : list)
        if (d.isGeneric() && d.name() == "XCP")
            return &d;
    return nullptr;
}

const A2L::MODULE* firstModule(const A2L::File& file)
{
    const A2L::PROJECT* project = file.PROJECT.pointer();
    return project && !project->MODULE.empty() ? &project->MODULE[0] : nullptr;
}

int accessCode(const std::optional<std::string>& text, std::string_view prefix, int current)
{
    if (!text)
        return current;
    static constexpr std::string_view suffixes[] = {"ACCESS_NOT_ALLOWED", "ACCESS_WITHOUT_XCP_ONLY",
                                                    "ACCESS_WITH_XCP_ONLY", "ACCESS_DONT_CARE"};
    for (int i = 0; i < 4; ++i)
        if (*text == std::string(prefix) + std::string(suffixes[i]))
            return i;
    return current;
}

int checksumCode(const std::string& text, int current)
{
    static const std::pair<std::string_view, int> table[] = {
        {"XCP_ADD_11", 1}, {"XCP_ADD_12", 2}, {"XCP_ADD_14", 3}, {"XCP_ADD_22", 4},        {"XCP_ADD_24", 5},
        {"XCP_ADD_44", 6}, {"XCP_CRC_16", 7}, {"XCP_CRC_16_CITT", 8}, {"XCP_CRC_32", 9}, {"XCP_USER_DEFINED", 255}};
    for (const auto& [keyword, code] : table)
        if (text == keyword)
            return code;
    return current;
}

std::int32_t regionKind(std::string_view memoryType)
{
    if (memoryType == "FLASH") return 4;
    if (memoryType == "RAM") return 5;
    if (memoryType == "EEPROM") return 6;
    if (memoryType == "EPROM") return 7;
    if (memoryType == "REGISTER") return 8;
    if (memoryType == "NOT_IN_ECU") return 10;
    return 9;
}

} // namespace

// --- standalone readers ---

bool readXcpOnCan(const A2L::MODULE& module, XcpOnCanSettings& settings)
{
    const A2L::IF_DATA* xcp = firstXcp(module.IF_DATA);
    const A2L::DynamicBlock* block = xcp ? xcp->generic.findBlock("XCP_ON_CAN") : nullptr;
    if (!block)
        return false;
    readCan(*block, settings);
    return true;
}

bool readXcpOnCan(const A2L::File& file, XcpOnCanSettings& settings)
{
    const A2L::MODULE* module = firstModule(file);
    return module && readXcpOnCan(*module, settings);
}

bool readXcpOnIp(const A2L::IF_DATA& ifData, const std::string& blockName, XcpOnIpSettings& settings)
{
    const A2L::DynamicBlock* block = ifData.generic.findBlock(blockName);
    if (!block)
        return false;
    readIp(*block, settings);
    return true;
}

namespace {

bool readIpFromFile(const A2L::File& file, const std::string& blockName, XcpOnIpSettings& settings)
{
    const A2L::MODULE* module = firstModule(file);
    const A2L::IF_DATA* xcp = module ? firstXcp(module->IF_DATA) : nullptr;
    return xcp && readXcpOnIp(*xcp, blockName, settings);
}

} // namespace

bool readXcpOnTcpIp(const A2L::File& file, XcpOnIpSettings& settings)
{
    return readIpFromFile(file, "XCP_ON_TCP_IP", settings);
}

bool readXcpOnUdpIp(const A2L::File& file, XcpOnIpSettings& settings)
{
    return readIpFromFile(file, "XCP_ON_UDP_IP", settings);
}

// --- the loader's steps ---

void LoaderA2L::readXcpIfData(const A2L::List<A2L::IF_DATA>& ifData)
{
    for (const A2L::IF_DATA& d : ifData) {
        if (!d.isGeneric() || d.name() != "XCP")
            continue;
        if (const A2L::DynamicBlock* layer = d.generic.findBlock("PROTOCOL_LAYER")) {
            for (std::size_t i = 0; i < 7; ++i)
                m_def->timings[i] = static_cast<std::int32_t>(u32Of(layer->item(i + 1)).value_or(500));
            readSeedAndKey(*layer);
        }
        if (const A2L::DynamicBlock* block = d.generic.findBlock("XCP_ON_CAN")) {
            XcpOnCanSettings can;
            readCan(*block, can);
            m_def->xcp.can = can;
        }
        XcpOnIpSettings tcp;
        if (readXcpOnIp(d, "XCP_ON_TCP_IP", tcp))
            m_def->xcp.tcp = tcp;
        XcpOnIpSettings udp;
        if (readXcpOnIp(d, "XCP_ON_UDP_IP", udp))
            m_def->xcp.udp = udp;
    }
}

void LoaderA2L::readSeedAndKey(const A2L::DynamicBlock& block)
{
    std::vector<orvo::String> names;
    for (std::size_t i = 0; i < block.items.size(); ++i) {
        const A2L::Identifier* id = block.asIdentifier(i);
        if (!id || id->text() != "SEED_AND_KEY_EXTERNAL_FUNCTION")
            continue;
        const A2L::Object* next = block.item(i + 1);
        if (next && next->kind() == A2L::Kind::String) {
            names.push_back(orvo::FromUtf8(std::string(static_cast<const A2L::String*>(next)->text())));
            ++i;
        }
    }
    if (!names.empty())
        m_def->xcp.seedAndKeyLibraries = std::move(names);
}

void LoaderA2L::readModPar(const A2L::MOD_PAR& modPar)
{
    if (const A2L::ECU_CALIBRATION_OFFSET* offset = modPar.ECU_CALIBRATION_OFFSET.pointer())
        m_def->xcp.calibrationOffset = offset->Offset.value();
    for (const A2L::MEMORY_SEGMENT& segment : modPar.MEMORY_SEGMENT)
        readMemorySegment(segment);
    for (const A2L::SYSTEM_CONSTANT& constant : modPar.SYSTEM_CONSTANT) {
        const orvo::String name = orvo::FromUtf8(std::string(constant.Name.text()));
        const orvo::String value = orvo::FromUtf8(std::string(constant.Value.text()));
        Kiv::MetaEntry* entry = nullptr;
        for (Kiv::MetaEntry& e : m_def->metaEntries())
            if (!e.empty() && e[0] == orvo::String("SYSTEM_CONSTANTS"))
                entry = &e;
        if (!entry) {
            m_def->metaEntries().push_back({orvo::String("SYSTEM_CONSTANTS")});
            entry = &m_def->metaEntries().back();
        }
        bool replaced = false;
        for (std::size_t i = 1; i + 1 < entry->size(); i += 2)
            if ((*entry)[i] == name) {
                (*entry)[i + 1] = value;
                replaced = true;
                break;
            }
        if (!replaced) {
            entry->push_back(name);
            entry->push_back(value);
        }
    }
}

void LoaderA2L::readMemorySegment(const A2L::MEMORY_SEGMENT& segment)
{
    if (!m_options.importSegments)
        return;
    const std::string name(segment.Name.text());
    const std::string_view program = segment.PrgType.valueName();
    const bool calibration = (program == "DATA" || program == "CALIBRATION_VARIABLES") &&
                             !m_options.nonCalibrationSegments.count(name);
    Region* region = m_def->createRegion();
    region->setMemoryType(regionKind(segment.MemoryType.valueName()));
    region->setKind(3);
    region->setStored(calibration);

    XcpSegmentInfo info;
    for (const A2L::IF_DATA& d : segment.IF_DATA) {
        if (!d.isGeneric() || d.name() != "XCP")
            continue;
        const A2L::DynamicBlock* s = d.generic.findBlock("SEGMENT");
        if (!s)
            continue;
        info.segmentNumber = u8Of(s->item(0)).value_or(info.segmentNumber);
        info.pageCount = u8Of(s->item(1)).value_or(info.pageCount);
        info.addressExtension = u8Of(s->item(2)).value_or(info.addressExtension);
        info.compressionMethod = u8Of(s->item(3)).value_or(info.compressionMethod);
        info.encryptionMethod = u8Of(s->item(4)).value_or(info.encryptionMethod);
        if (const A2L::DynamicBlock* checksum = s->findBlock("CHECKSUM"))
            if (auto text = textOf(checksum->item(0)))
                info.checksumType = checksumCode(*text, info.checksumType);
        if (const A2L::DynamicBlock* mapping = s->findBlock("ADDRESS_MAPPING")) {
            info.mappingSource = static_cast<std::int32_t>(u32Of(mapping->item(0)).value_or(std::uint32_t(info.mappingSource)));
            info.mappingDestination =
                static_cast<std::int32_t>(u32Of(mapping->item(1)).value_or(std::uint32_t(info.mappingDestination)));
            info.mappingLength = static_cast<std::int32_t>(u32Of(mapping->item(2)).value_or(std::uint32_t(info.mappingLength)));
        }
        for (std::ptrdiff_t i = nextBlock(*s, "PAGE", -1); i >= 0; i = nextBlock(*s, "PAGE", i)) {
            const A2L::DynamicBlock& p = *s->asBlock(std::size_t(i));
            XcpPageInfo page;
            page.pageNumber = u8Of(p.item(0)).value_or(0);
            page.ecuAccess = accessCode(textOf(p.item(1)), "ECU_", page.ecuAccess);
            page.xcpReadAccess = accessCode(textOf(p.item(2)), "XCP_READ_", page.xcpReadAccess);
            page.xcpWriteAccess = accessCode(textOf(p.item(3)), "XCP_WRITE_", page.xcpWriteAccess);
            page.initSegment = i32Of(taggedValue(p, "INIT_SEGMENT")).value_or(-1);
            info.pages.push_back(page);
        }
    }
    region->setName(orvo::FromUtf8(name));
    region->setLongIdentifier(orvo::FromUtf8(std::string(segment.LongIdentifier.text())));
    EcuDataRef start;
    start.address = segment.Address.value();
    start.size = 1;
    start.addressExtension = info.addressExtension;
    region->setStart(start);
    region->setLength(segment.Size.value());
    region->xcpSegment = std::move(info);
}

namespace {

void addCharacteristics(AddressRangeSet& set, const std::map<std::string, EcuObject*, std::less<>>& objects)
{
    for (const auto& [name, object] : objects)
        if (object)
            set.addObject(*object);
}

} // namespace

void LoaderA2L::deriveRegions()
{
    AddressRangeSet set;
    addCharacteristics(set, m_characteristics);
    const std::int32_t count = m_def->regions().count();
    for (std::int32_t i = 0; i < count; ++i) {
        const Region* region = m_def->getRegion(i);
        if (region && region->memoryType() != 5 && region->length() > 0)
            set.subtract(region->getRange());
    }
    for (const EcuDataRef& range : std::vector<EcuDataRef>(set.ranges())) {
        Region* region = m_def->createRegion();
        region->setMemoryType(2);
        EcuDataRef start = range;
        start.size = 1;
        region->setStart(start);
        region->setLength(range.size);
        const std::uint64_t key = (std::uint64_t(range.addressExtension) << 48) + range.address;
        region->setName(orvo::String("__rgn_%0_%1").arg(key, 16, 16, '0').arg(range.size).str());
    }
}

void LoaderA2L::clearEmptyRegions()
{
    AddressRangeSet set;
    addCharacteristics(set, m_characteristics);
    const std::int32_t count = m_def->regions().count();
    for (std::int32_t i = 0; i < count; ++i)
        if (Region* region = m_def->getRegion(i))
            if (!set.intersects(region->getRange()))
                region->setStored(false);
}

} // namespace orvocom
