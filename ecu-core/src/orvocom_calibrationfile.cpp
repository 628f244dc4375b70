// Calibration files: what a calibration puts into a data-file session and reads back from one,
// the loaders that find a file's definition, the enciphered form and the vendor check.

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationfilereader.h"

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "corvane5/cv5.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_blowfish.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_variant.h"
#include "orvocom/orvocom_calibrationaspect.h"
#include "orvocom/orvocom_ecudef.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_region.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

namespace orvocom {

namespace {

// Tags of the calibration file.
constexpr std::uint16_t kProducerVersion = 2008, kProducerProduct = 2021, kProducerVendor = 2020, kFileKind = 2014;
constexpr std::uint16_t kIdentityItem = 170, kIdentityItemVyk = 174, kIdentityJson = 1135;
constexpr std::uint16_t kAspectLists = 113, kLayout = 139, kRegion = 146, kFileText = 148, kLogMap = 168;
constexpr std::uint16_t kNotes = 138, kProperty = 194, kSetting = 187, kExtension = 171;
constexpr std::uint16_t kName = 1002, kVersion = 1003, kValue = 1007, kText = 1135;
constexpr std::uint16_t kStart = 10043, kStartTag = 10053, kLength = 10070;
constexpr std::uint16_t kBytes = 135, kMaskedStates = 167, kStates = 123, kModifier = 169;
constexpr std::uint16_t kUtf8Flag = 6053, kTargetType = 6050, kFileName = 1064, kKey = 2009;

orvo::String tr(const char* text)
{
    return orvo::translate(orvo::String(text));
}

CV5_Item* child(CV5_Item* item, std::uint16_t tid, std::int32_t index = 0)
{
    if (!item)
        return nullptr;
    CV5_Item* c = CV5_getItem(item, tid, index);
    return c && !CV5_isItemDetached(c) ? c : nullptr;
}

CV5_Item* append(CV5_Item* item, std::uint16_t tid)
{
    CV5_Item* c = Corvane5::appendItem(item, tid);
    if (!c)
        throw Corvane5::Exception(std::string("Failed to append an item: ") + CV5_lastErrorString(CV5_getItemSession(item)));
    return c;
}

void setText(CV5_Item* item, std::uint16_t vid, const orvo::String& text)
{
    if (!text.empty())
        Corvane5::setUtf16(item, vid, text);
}

void setUtf8(CV5_Item* item, std::uint16_t vid, const std::string& text)
{
    if (!text.empty())
        CV5_setUtf8(item, vid, text.c_str());
}

std::string getUtf8(CV5_Item* item, std::uint16_t vid)
{
    const std::uint32_t n = CV5_getUtf8(item, vid, nullptr, 0);
    if (n == 0)
        return {};
    std::string s(n, '\0');
    CV5_getUtf8(item, vid, s.data(), n);
    s.resize(std::strlen(s.c_str()));
    return s;
}

bool get32(CV5_Item* item, std::uint16_t vid, std::uint32_t& value)
{
    std::uint32_t v = 0;
    if (CV5_getValue(item, vid, &v, 4) != 4)
        return false;
    value = v;
    return true;
}

std::uint8_t get8(CV5_Item* item, std::uint16_t vid, std::uint8_t fallback)
{
    std::uint8_t v = 0;
    return CV5_getValue(item, vid, &v, 1) == 1 ? v : fallback;
}

/// A child item T holding one blob.
void putBlob(CV5_Item* parent, std::uint16_t tid, const void* bytes, std::size_t length)
{
    CV5_Item* c = append(parent, tid);
    if (Corvane5::insertData(c, bytes, std::uint32_t(length)) != CV5_OK)
        throw Corvane5::Exception(std::string("Failed to store data: ") + CV5_lastErrorString(CV5_getItemSession(parent)));
}

/// The blob held by an item itself: its byte count (value 1066), or false without one.
bool blobSize(CV5_Item* item, std::uint32_t& size)
{
    return item && get32(item, CV5_VID_DATA_LENGTH, size);
}

/// Up to `length` bytes of the blob from `offset`; the count read.
std::uint64_t readBlob(CV5_Item* item, std::uint64_t offset, void* out, std::uint64_t length)
{
    if (!item || length == 0)
        return 0;
    CV5_Value* value = CV5_valueHandle(item, CV5_VID_DATA);
    if (!value)
        return 0;
    return CV5_readValue(item, value, offset, out, length);
}

std::vector<std::uint8_t> wholeBlob(CV5_Item* item)
{
    std::uint32_t n = 0;
    if (!blobSize(item, n))
        return {};
    std::vector<std::uint8_t> bytes(n);
    bytes.resize(std::size_t(readBlob(item, 0, bytes.data(), n)));
    return bytes;
}

/// tag x 2^48 + address in upper-case hexadecimal of 2, 4, 8 or 16 digits.
orvo::String addressText(std::uint64_t v)
{
    const int digits = v < 0x100 ? 2 : v < 0x10000 ? 4 : v < 0x100000000ull ? 8 : 16;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return orvo::String(buf);
}

/// Disjoint ranges of the 48-bit key space.
class SpanSet
{
public:
    void add(std::uint64_t start, std::uint64_t end)
    {
        if (start < end)
            m_spans.push_back({start, end});
    }
    void subtract(std::uint64_t start, std::uint64_t end)
    {
        std::vector<Span> out;
        for (const Span& s : m_spans) {
            if (end <= s.start || start >= s.end) {
                out.push_back(s);
                continue;
            }
            if (s.start < start)
                out.push_back({s.start, start});
            if (end < s.end)
                out.push_back({end, s.end});
        }
        m_spans.swap(out);
    }
    void report(const char* format, ICalibration::Messages& messages) const
    {
        std::vector<Span> sorted = m_spans;
        std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
        for (const Span& s : sorted)
            messages.push_back(orvo::String(tr(format))
                                   .arg(addressText(s.start))
                                   .arg(addressText(s.end))
                                   .arg(static_cast<std::uint64_t>(s.end - s.start))
                                   .str());
    }

private:
    struct Span
    {
        std::uint64_t start, end;
    };
    std::vector<Span> m_spans;
};

std::uint64_t keyOf(std::uint16_t tag, std::uint32_t address)
{
    return (std::uint64_t(tag) << 48) + address;
}

std::mutex& vendorMutex()
{
    static std::mutex m;
    return m;
}

std::vector<orvo::String>& acceptedVendors()
{
    static std::vector<orvo::String> list;
    return list;
}

std::string notesText(CV5_Item* notes)
{
    CV5_Item* holder = child(notes, kBytes) ? child(notes, kBytes) : notes;
    const std::vector<std::uint8_t> bytes = wholeBlob(holder);
    std::string text(bytes.begin(), bytes.end());
    text.resize(std::strlen(text.c_str()));
    return text;
}

orvo::String decodeNotes(CV5_Item* notes)
{
    const std::string text = notesText(notes);
    return get8(notes, kUtf8Flag, 0) == 1 ? orvo::FromUtf8(text) : orvo::String(text.c_str());
}

/// The file image of a session as the library writes it.
std::vector<std::uint8_t> imageOf(Corvane5::Session& session)
{
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    const std::uint64_t size = CV5_saveSize(session.handle(), &options);
    if (size == 0)
        throw Corvane5::Exception(std::string("Failed to size the calibration image: ") + CV5_lastErrorString(session.handle()));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    options.size = size;
    options.source = bytes.data();
    if (CV5_save(session.handle(), &options) != CV5_OK)
        throw Corvane5::Exception(std::string("Failed to write the calibration image: ") + CV5_lastErrorString(session.handle()));
    return bytes;
}

bool openMemory(Corvane5::LegacySession& session, const void* buffer, std::size_t size)
{
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.size = size;
    options.source = buffer;
    return session.open(options) == CV5_OK;
}

} // namespace

// --- the vendor check

void Calibration::setAcceptedVendors(const std::vector<orvo::String>& vendors)
{
    std::lock_guard<std::mutex> lock(vendorMutex());
    acceptedVendors() = vendors;
}

bool Calibration::isVendorAccepted(const orvo::String& vendor)
{
    if (vendor.empty() || vendor == vendorName())
        return true;
    std::lock_guard<std::mutex> lock(vendorMutex());
    const auto& list = acceptedVendors();
    if (!list.empty() && list.front() == L"*")
        return true;
    if (std::find(list.begin(), list.end(), vendor) != list.end())
        return true;
    return list.empty() && vendor == L"ORVO";
}

// --- writing

bool Calibration::isStoredInFiles(std::int32_t index) const
{
    const Kiv* kiv = m_kiv.get();
    const Region* region = kiv ? kiv->getRegion(index) : nullptr;
    if (!region || !region->isStored())
        return false;
    const std::int32_t type = region->memoryType();
    return type >= 0 && type <= 7 && type != 5;
}

bool Calibration::writeToSession(Corvane5::LegacySession& session, Messages& messages)
{
    fixChecksums();
    session.reset();
    CV5_Item* root = CV5_getRoot(session.handle());
    if (!root)
        throw Corvane5::Exception("Failed to create session");
    setText(root, kProducerVersion, productVersion());
    setText(root, kProducerProduct, productName());
    setText(root, kProducerVendor, vendorName());
    setText(root, kFileKind, m_aspect ? orvo::String(L"aspect") : orvo::String(L"cal"));

    const Kiv* kiv = m_kiv.get();
    CV5_Item* id = append(root, vendorName() == L"VYK" ? kIdentityItemVyk : kIdentityItem);
    if (kiv) {
        // Without an identity of its own the name and version below identify the definition.
        if (kiv->identity().size() != 0)
            setUtf8(id, kIdentityJson, kiv->identity().toJson());
        setUtf8(id, kName, orvo::ToUtf8(kiv->ecuName().Left(8)));
        const std::string version = orvo::ToUtf8(kiv->ecuVersion());
        char five[5] = {};
        std::memcpy(five, version.data(), std::min<std::size_t>(5, version.size()));
        CV5_setValue(id, kVersion, five, 5);
    }
    if (m_aspect)
        m_aspect->writeLists(append(root, kAspectLists));
    if (!m_layoutText.empty())
        putBlob(root, kLayout, m_layoutText.data(), m_layoutText.size());

    if (kiv) {
        for (std::int32_t i = 0; i < kiv->regions().count(); ++i) {
            if (!isStoredInFiles(i))
                continue;
            const Region* region = kiv->getRegion(i);
            const EcuDataRef range = region->getRange();
            CV5_Item* r = append(root, kRegion);
            setText(r, kName, region->getDisplayName(nullptr));
            const std::uint32_t start = range.address, tag = range.addressExtension, length = range.size;
            CV5_setValue(r, kStart, &start, 4);
            CV5_setValue(r, kStartTag, &tag, 4);
            CV5_setValue(r, kLength, &length, 4);
            if (std::size_t(i) < m_regionData.size()) {
                const auto& data = m_regionData[std::size_t(i)];
                const auto& states = m_regionStates[std::size_t(i)];
                std::vector<std::uint8_t> masked(states);
                for (auto& s : masked)
                    s &= 0x3F;
                putBlob(r, kBytes, data.data(), data.size());
                putBlob(r, kMaskedStates, masked.data(), masked.size());
                putBlob(r, kStates, states.data(), states.size());
            }
        }
    }
    if (!m_fileText.empty())
        setText(append(root, kFileText), kText, m_fileText);
    writeLogMaps(session, messages);
    if (!m_notes.empty()) {
        CV5_Item* n = append(root, kNotes);
        const std::uint8_t one = 1;
        CV5_setValue(n, kUtf8Flag, &one, 1);
        std::string utf8 = orvo::ToUtf8(m_notes);
        utf8.push_back('\0');
        if (Corvane5::insertData(n, utf8.data(), std::uint32_t(utf8.size())) != CV5_OK)
            throw Corvane5::Exception("Failed to store the notes");
    }
    for (std::int32_t i = 0; i < m_properties.count(); ++i) {
        CV5_Item* p = append(root, kProperty);
        setText(p, kName, m_properties.keyAt(i));
        setText(p, kValue, m_properties.valueAt(i));
    }
    for (const auto& [key, value] : m_settings) {
        CV5_Item* s = append(root, kSetting);
        setText(s, kName, key);
        setText(s, kValue, value.toJson());
    }
    for (const auto& source : m_extensionSources) {
        if (!source)
            continue;
        CV5_Item* e = append(root, kExtension);
        setText(e, kFileName, source->fileName);
        setUtf8(e, kKey, source->key);
        if (Corvane5::insertData(e, source->text.data(), std::uint32_t(source->text.size())) != CV5_OK)
            throw Corvane5::Exception("Failed to store an extension document");
    }
    return true;
}

void Calibration::writeLogMaps(Corvane5::LegacySession& session, Messages& messages)
{
    const Kiv* kiv = m_kiv.get();
    if (m_logMapData.empty())
        return;
    if (m_logMapData.size() > 0xFFFF)
        throw orvo::Exception(tr("Too many log maps to save"));
    std::vector<const LogMap*> order;
    if (kiv)
        for (std::int32_t i = 0; i < kiv->table(LogMapId)->count(); ++i)
            order.push_back(kiv->getLogMap(i));
    for (const auto& [logMap, cells] : m_logMapData)
        if (std::find(order.begin(), order.end(), logMap) == order.end())
            order.push_back(logMap);
    CV5_Item* root = CV5_getRoot(session.handle());
    for (const LogMap* logMap : order) {
        if (!logMap)
            continue;
        LogMapCells* cells = cellsOf(logMap);
        CV5_Item* item = append(root, kLogMap);
        setText(item, kName, logMap->getDisplayName(nullptr));
        try {
            orvo::ArchiveXml ar(orvo::Archive::Save);
            {
                orvo::ArchiveElementScope element(ar, L"logmap");
                const_cast<LogMap*>(logMap)->serialize(ar);
            }
            orvo::String text;
            ar.writeToString(text, false);
            setText(item, kText, text);
        } catch (const orvo::Exception& e) {
            messages.push_back(e.message());
        }
        if (!cells)
            continue;
        if (!cells->cells.empty()) {
            std::vector<std::uint8_t> bytes(cells->cells.size() * 8);
            for (std::size_t k = 0; k < cells->cells.size(); ++k) {
                std::memcpy(&bytes[k * 8], &cells->cells[k].value, 4);
                std::memcpy(&bytes[k * 8 + 4], &cells->cells[k].weight, 4);
            }
            putBlob(item, kBytes, bytes.data(), bytes.size());
            putBlob(item, kMaskedStates, cells->cellStates.data(), cells->cellStates.size());
        }
        if (logMap->useModifierMap()) {
            CV5_Item* mod = append(item, kModifier);
            if (!cells->targets.empty()) {
                putBlob(mod, kBytes, cells->targets.data(), cells->targets.size());
                const std::uint8_t type = (cells->dataType & 0x80) ? 9 : 7;
                CV5_setValue(mod, kTargetType, &type, 1);
            }
            if (!cells->modifiers.empty())
                putBlob(mod, kMaskedStates, cells->modifiers.data(), cells->modifiers.size() * 4);
        }
    }
}

std::int32_t Calibration::saveToBuffer(std::vector<std::uint8_t>& bytes, Messages& messages)
{
    try {
        Corvane5::LegacySession session;
        writeToSession(session, messages);
        bytes = imageOf(session);
        return 0;
    } catch (const std::exception& e) {
        messages.push_back(orvo::FromUtf8(e.what()));
        return 4;
    }
}

std::int32_t Calibration::save(const orvo::String& path, Messages& messages)
{
    if (path.empty() || orvo::IsDirectory(path) || !orvo::IsDirectory(orvo::GetParentPath(orvo::AbsolutePath(path))))
        return 5;
    if (orvo::PathExists(path) && orvo::IsReadOnlyFile(path))
        return 3;
    try {
        Corvane5::LegacySession session;
        writeToSession(session, messages);
        if (session.saveToFile(path) != CV5_OK) {
            messages.push_back(orvo::FromUtf8(CV5_lastErrorString(session.handle())));
            return 4;
        }
        return 0;
    } catch (const std::exception& e) {
        messages.push_back(orvo::FromUtf8(e.what()));
        return 4;
    }
}

bool Calibration::saveFile(const orvo::String& path)
{
    Messages dropped;
    try {
        Corvane5::LegacySession session;
        writeToSession(session, dropped);
        return session.saveToFile(path) == CV5_OK;
    } catch (const std::exception&) {
        return false;
    }
}

// --- reading

bool Calibration::loadFromSession(Corvane5::LegacySession& session, Messages& messages)
{
    CV5_Item* root = CV5_getRoot(session.handle());
    if (!root)
        throw BadCalibration(tr("Failed to read calibration"));
    m_producerProduct = Corvane5::getString(root, kProducerProduct);
    m_producerVersion = Corvane5::getString(root, kProducerVersion);
    m_producerVendor = Corvane5::getString(root, kProducerVendor);
    if (!isVendorAccepted(m_producerVendor))
        throw CalibrationException(orvo::String(tr("This file can't be opened by %0")).arg(productName()).str());

    if (m_aspect)
        if (CV5_Item* lists = child(root, kAspectLists))
            m_aspect->readLists(lists);
    if (CV5_Item* layout = child(root, kLayout)) {
        std::uint32_t n = 0;
        if (blobSize(layout, n) && n) {
            const std::vector<std::uint8_t> bytes = wholeBlob(layout);
            m_layoutText.assign(bytes.begin(), bytes.end());
        }
    }
    if (CV5_Item* first = child(root, kRegion); first && CV5_getValueSize(first, kStart) != 0)
        readRegionsByAddress(session, messages);
    else
        readRegionsByIndex(session, messages);

    m_fileText.clear();
    if (CV5_Item* text = child(root, kFileText))
        m_fileText = Corvane5::getString(text, kText);
    m_cachedHash.clear();
    readLogMaps(session, messages);
    if (CV5_Item* notes = child(root, kNotes))
        m_notes = decodeNotes(notes);
    for (std::uint32_t i = 0, n = CV5_getItemCount(root, kProperty); i < n; ++i)
        if (CV5_Item* p = child(root, kProperty, std::int32_t(i)))
            m_properties.set(Corvane5::getString(p, kName), Corvane5::getString(p, kValue));
    for (std::uint32_t i = 0, n = CV5_getItemCount(root, kSetting); i < n; ++i) {
        if (CV5_Item* s = child(root, kSetting, std::int32_t(i))) {
            bool ok = false;
            orvo::Variant value = orvo::Variant::fromJson(Corvane5::getString(s, kValue), &ok);
            m_settings[Corvane5::getString(s, kName)] = ok ? value : orvo::Variant();
        }
    }
    m_extensionSources.clear();
    for (std::uint32_t i = 0, n = CV5_getItemCount(root, kExtension); i < n; ++i) {
        if (CV5_Item* e = child(root, kExtension, std::int32_t(i))) {
            const std::vector<std::uint8_t> text = wholeBlob(e);
            m_extensionSources.push_back(ExtensionFileSource::fromStored(
                Corvane5::getString(e, kFileName), getUtf8(e, kKey), std::string(text.begin(), text.end())));
        }
    }
    rebuildPinout();
    return true;
}

void Calibration::readRegionsByAddress(Corvane5::LegacySession& session, Messages& messages)
{
    const Kiv* kiv = m_kiv.get();
    CV5_Item* root = CV5_getRoot(session.handle());
    SpanSet missing, dropped;
    if (kiv)
        for (std::int32_t i = 0; i < kiv->regions().count(); ++i)
            if (isStoredInFiles(i)) {
                const EcuDataRef r = kiv->getRegion(i)->getRange();
                missing.add(keyOf(r.addressExtension, r.address), keyOf(r.addressExtension, r.address) + r.size);
            }
    for (std::uint32_t k = 0, n = CV5_getItemCount(root, kRegion); k < n; ++k) {
        CV5_Item* item = child(root, kRegion, std::int32_t(k));
        CV5_Item* data = child(item, kBytes);
        std::uint32_t length = 0;
        if (!data || !blobSize(data, length))
            continue;
        std::uint32_t start = 0, tag32 = 0;
        get32(item, kStart, start);
        get32(item, kStartTag, tag32);
        const std::uint16_t tag = std::uint16_t(tag32);
        const std::uint64_t fileStart = keyOf(tag, start), fileEnd = fileStart + length;
        dropped.add(fileStart, fileEnd);
        CV5_Item* states = child(item, kStates) ? child(item, kStates) : child(item, kMaskedStates);
        if (!kiv)
            continue;
        for (std::int32_t i = 0; i < kiv->regions().count(); ++i) {
            if (!isStoredInFiles(i) || std::size_t(i) >= m_regionData.size())
                continue;
            const Region* region = kiv->getRegion(i);
            const EcuDataRef r = region->getRange();
            if (r.addressExtension != tag)
                continue;
            const std::uint64_t regionStart = keyOf(tag, r.address);
            const std::uint64_t from = std::max(fileStart, regionStart);
            const std::uint64_t to = std::min(fileEnd, regionStart + r.size);
            if (from >= to)
                continue;
            dropped.subtract(from, to);
            missing.subtract(from, to);
            const std::uint64_t count = to - from, inFile = from - fileStart, inRegion = from - regionStart;
            auto& bytes = m_regionData[std::size_t(i)];
            if (inRegion + count <= bytes.size())
                readBlob(data, inFile, bytes.data() + inRegion, count);
            else
                messages.push_back(orvo::String(tr("Region #%0 unexpected data overrun (program error)."))
                                       .arg(region->getDisplayName(nullptr))
                                       .str());
            auto& st = m_regionStates[std::size_t(i)];
            if (states) {
                if (inRegion + count <= st.size())
                    readBlob(states, inFile, st.data() + inRegion, count);
                else
                    messages.push_back(orvo::String(tr("Region #%0 unexpected state overrun (program error)."))
                                           .arg(region->getDisplayName(nullptr))
                                           .str());
            }
        }
    }
    markLoaded();
    missing.report("Region data missing (uninitialized) for address range [x%0..x%1). %2 bytes.", messages);
    dropped.report("Un-assigned (dropped) calibration data for address range [x%0..x%1). %2 bytes.", messages);
}

void Calibration::readRegionsByIndex(Corvane5::LegacySession& session, Messages& messages)
{
    const Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    CV5_Item* root = CV5_getRoot(session.handle());
    for (std::int32_t i = 0; i < kiv->regions().count() && std::size_t(i) < m_regionData.size(); ++i) {
        auto& bytes = m_regionData[std::size_t(i)];
        if (bytes.empty())
            continue;
        CV5_Item* item = child(root, kRegion, i);
        if (!item)
            continue;
        const Region* region = kiv->getRegion(i);
        const orvo::String name = Corvane5::getString(item, kName);
        if (!name.empty() && name != region->getDisplayName(nullptr))
            messages.push_back(orvo::String(tr("Region name mismatch (%0 vs %1)"))
                                   .arg(name)
                                   .arg(region->getDisplayName(nullptr))
                                   .str());
        if (!isStoredInFiles(i))
            continue;
        if (CV5_Item* data = child(item, kBytes)) {
            std::uint32_t n = 0;
            blobSize(data, n);
            if (n != bytes.size())
                messages.push_back(
                    orvo::String(tr("Region #%0 size in calibration file does not match size defined in KIV.")).arg(i).str());
            readBlob(data, 0, bytes.data(), std::min<std::uint64_t>(n, bytes.size()));
        }
        m_loadedData[std::size_t(i)] = bytes;
        CV5_Item* states = child(item, kStates) ? child(item, kStates) : child(item, kMaskedStates);
        std::uint32_t n = 0;
        auto& st = m_regionStates[std::size_t(i)];
        if (states && blobSize(states, n) && n == st.size())
            readBlob(states, 0, st.data(), n);
    }
}

void Calibration::readLogMaps(Corvane5::LegacySession& session, Messages& messages)
{
    Kiv* kiv = m_kiv.get();
    CV5_Item* root = CV5_getRoot(session.handle());
    const std::uint32_t count = std::min<std::uint32_t>(CV5_getItemCount(root, kLogMap), 0xFFFF);
    for (std::uint32_t k = 0; k < count; ++k) {
        CV5_Item* item = child(root, kLogMap, std::int32_t(k));
        if (!item)
            continue;
        orvo::String name = Corvane5::getString(item, kName);
        const LogMap* logMap = nullptr;
        if (name.empty()) {
            logMap = kiv ? kiv->getLogMap(std::int32_t(k)) : nullptr;
            if (logMap)
                name = logMap->getDisplayName(nullptr);
        } else if (kiv) {
            logMap = kiv->findLogMap(name);
            if (!logMap) {
                orvo::String settings = Corvane5::getString(item, kText);
                if (settings.empty())
                    settings = Corvane5::getString(item, kValue);
                if (!settings.empty()) {
                    auto own = std::make_unique<LogMap>(kiv);
                    own->setMapBaseIndex(-1); // only a base map the settings name counts
                    try {
                        orvo::ArchiveXml ar(orvo::Archive::Load);
                        ar.readFromString(settings);
                        orvo::ArchiveElementScope element(ar, L"logmap");
                        if (element.isOpen())
                            own->serialize(ar);
                    } catch (const orvo::Exception&) {
                        own.reset();
                    }
                    if (own && own->getMapBase()) {
                        logMap = own.get();
                        m_ownLogMaps.push_back(std::move(own));
                    }
                }
            }
        }
        if (!logMap)
            continue;
        auto it = m_logMapData.find(logMap);
        if (it == m_logMapData.end())
            it = m_logMapData.emplace(logMap, makeCells(*logMap)).first;
        LogMapCells& cells = it->second;
        const orvo::String label = name;
        CV5_Item* data = child(item, kBytes);
        std::uint32_t n = 0;
        if (!data || !blobSize(data, n) || n != cells.cells.size() * 8) {
            messages.push_back(orvo::String(tr("Log Map %0: Data size in calibration file does not match ECU definition file."))
                                   .arg(label)
                                   .str());
            continue;
        }
        const std::vector<std::uint8_t> bytes = wholeBlob(data);
        for (std::size_t c = 0; c < cells.cells.size() && c * 8 + 8 <= bytes.size(); ++c) {
            std::memcpy(&cells.cells[c].value, &bytes[c * 8], 4);
            std::memcpy(&cells.cells[c].weight, &bytes[c * 8 + 4], 4);
        }
        if (CV5_Item* states = child(item, kMaskedStates)) {
            if (!blobSize(states, n) || n != cells.cellStates.size()) {
                messages.push_back(orvo::String(tr("Log Map %0: State size in calibration file does not match ECU definition file."))
                                       .arg(label)
                                       .str());
                continue;
            }
            readBlob(states, 0, cells.cellStates.data(), n);
        }
        CV5_Item* mod = logMap->useModifierMap() ? child(item, kModifier) : nullptr;
        if (!mod)
            continue;
        if (CV5_Item* targets = child(mod, kBytes)) {
            const std::uint8_t want = (cells.dataType & 0x80) ? 9 : 7;
            if (!blobSize(targets, n) || n != cells.targets.size())
                messages.push_back(orvo::String(tr("Log Map %0: Target size in calibration file does not match ECU definition file."))
                                       .arg(label)
                                       .str());
            else if (get8(mod, kTargetType, want) != want)
                messages.push_back(orvo::String(tr("Log Map %0: Data type in calibration file does not match ECU definition file."))
                                       .arg(label)
                                       .str());
            else
                readBlob(targets, 0, cells.targets.data(), n);
        }
        if (CV5_Item* modifiers = child(mod, kMaskedStates)) {
            if (!blobSize(modifiers, n) || n != cells.modifiers.size() * 4)
                messages.push_back(orvo::String(tr("Log Map %0: Mod map size in calibration file does not match ECU definition file."))
                                       .arg(label)
                                       .str());
            else
                readBlob(modifiers, 0, cells.modifiers.data(), n);
        }
    }
}

// --- the reader

CalibrationFileReader::CalibrationFileReader(const orvo::String& path) : m_path(path)
{
    std::string header;
    {
        std::unique_ptr<orvo::TFileStream> stream;
        try {
            stream = std::make_unique<orvo::TFileStream>(path, orvo::TFileStream::ModeRead);
        } catch (const orvo::Exception&) {
            throw BadCalibration(orvo::String(tr("Failed to open file \"%1\"")).arg(path).str());
        }
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(stream->size(), 256));
        if (n < 9)
            throw BadCalibration(
                orvo::String(tr("Failed to read file - size is too small to be a valid calibration file: %0")).arg(path).str());
        try {
            stream->readBytes(header, n);
        } catch (const orvo::Exception&) {
            throw BadCalibration(orvo::String(tr("Failed to read file header from \"%1\"")).arg(path).str());
        }
    }
    recognise(header, true);
}

CalibrationFileReader::CalibrationFileReader(const void* buffer, std::size_t size)
    : m_buffer(buffer), m_bufferSize(size), m_path(L"buffer")
{
    const std::size_t n = std::min<std::size_t>(size, 256);
    if (n < 9)
        throw BadCalibration(
            orvo::String(tr("Failed to read file - size is too small to be a valid calibration file: %0")).arg(m_path).str());
    recognise(std::string(static_cast<const char*>(buffer), n), true);
}

CalibrationFileReader::~CalibrationFileReader() = default;

EcuIdentity CalibrationFileReader::identityOf(Corvane5::LegacySession& session)
{
    EcuIdentity identity;
    CV5_Item* root = CV5_getRoot(session.handle());
    CV5_Item* id = child(root, kIdentityItem) ? child(root, kIdentityItem) : child(root, kIdentityItemVyk);
    if (!id)
        return identity;
    const std::string json = getUtf8(id, kIdentityJson);
    if (!json.empty()) {
        identity.parseJson(json);
        return identity;
    }
    const std::string name = getUtf8(id, kName);
    char five[6] = {};
    CV5_getValue(id, kVersion, five, 5);
    if (!name.empty())
        identity.setString("Name", orvo::FromUtf8(name));
    if (five[0])
        identity.setString("Version", orvo::FromUtf8(std::string(five)));
    return identity;
}

void CalibrationFileReader::recognise(const std::string& header, bool)
{
    m_header = header;
    m_isDataFile = header.compare(0, 9, "CORVANE v") == 0;
    if (!m_isDataFile)
        return;
    m_session = std::make_unique<Corvane5::LegacySession>();
    bool opened = false;
    if (m_buffer) {
        opened = openMemory(*m_session, m_buffer, m_bufferSize);
    } else {
        Corvane5::FileOptions options(m_path);
        opened = m_session->open(options) == CV5_OK;
    }
    if (opened)
        m_identity = identityOf(*m_session);
    if (!opened || m_identity.size() == 0)
        throw BadCalibration(orvo::String(tr("Failed to read ECU identity from \"%1\"")).arg(m_path).str());
    CV5_Item* root = CV5_getRoot(m_session->handle());
    m_kind = Corvane5::getString(root, kFileKind);
    if (m_kind.empty()) {
        if (child(root, kAspectLists))
            m_kind = L"aspect";
        else if (child(root, kRegion))
            m_kind = L"cal";
    }
}

// --- loaders

namespace {

Calibration::Ptr loadInto(CalibrationFileReader& reader, Kiv* kiv, ICalibration::Messages& messages)
{
    if (!reader.isDataFile())
        throw BadCalibration(orvo::String(tr("This file does not appear to be a %0 calibration file")).arg(productName()).str());
    Calibration::Ptr cal(new Calibration(kiv));
    cal->loadFromSession(reader.session(), messages);
    cal->setName(reader.path());
    return cal;
}

bool fileMatches(const Kiv& kiv, const CalibrationFileReader& reader)
{
    return definitionIdentityOf(kiv).compare(reader.identity());
}

[[noreturn]] void incorrect(const CalibrationFileReader& reader, const Kiv& kiv)
{
    throw IncorrectCalibration(orvo::String(tr("Incorrect Calibration: loading %0 for %1"))
                                   .arg(reader.identity().getDescription())
                                   .arg(definitionIdentityOf(kiv).getDescription())
                                   .str());
}

} // namespace

Calibration::Ptr Calibration::loadFile(const orvo::String& path, orvo::RefCountedGuardedPtr<Kiv>& kiv, Messages& messages)
{
    CalibrationFileReader reader(path);
    if (!reader.isDataFile())
        return loadInto(reader, kiv.get(), messages); // throws the not-a-calibration error
    if (!kiv || !fileMatches(*kiv, reader)) {
        kiv = Kiv::loadKivForIdentity(reader.identity());
        if (!kiv)
            return Ptr();
    }
    return loadInto(reader, kiv.get(), messages);
}

Calibration::Ptr Calibration::open(const orvo::String& path, Messages& messages)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv;
    Ptr cal = loadFile(path, kiv, messages);
    if (cal && kiv)
        kiv->setCalibration(cal.get());
    return cal;
}

Calibration::Ptr Calibration::loadForDefinition(const orvo::String& path, Kiv& kiv, Messages& messages)
{
    CalibrationFileReader reader(path);
    if (reader.isDataFile() && !fileMatches(kiv, reader))
        incorrect(reader, kiv);
    return loadInto(reader, &kiv, messages);
}

Calibration::Ptr Calibration::loadIfMatching(const orvo::String& path, Kiv& kiv, Messages& messages)
{
    try {
        return loadForDefinition(path, kiv, messages);
    } catch (const IncorrectCalibration&) {
        return Ptr();
    }
}

Calibration::Ptr Calibration::loadFromMemoryForDefinition(const void* buffer, std::size_t size, Kiv& kiv,
                                                          Messages& messages)
{
    CalibrationFileReader reader(buffer, size);
    if (reader.isDataFile() && !fileMatches(kiv, reader))
        incorrect(reader, kiv);
    return loadInto(reader, &kiv, messages);
}

Calibration::Ptr Calibration::loadFromMemory(const void* buffer, std::size_t size, Messages& messages)
{
    CalibrationFileReader reader(buffer, size);
    if (!reader.isDataFile())
        return loadInto(reader, nullptr, messages);
    orvo::RefCountedGuardedPtr<Kiv> kiv = Kiv::loadKivForIdentity(reader.identity());
    if (!kiv)
        return Ptr();
    if (!fileMatches(*kiv, reader))
        incorrect(reader, *kiv);
    return loadInto(reader, kiv.get(), messages);
}

bool Calibration::readFileIdentity(const orvo::String& path, EcuIdentity* identity)
{
    try {
        CalibrationFileReader reader(path);
        if (identity)
            *identity = reader.identity();
        return reader.identity().size() != 0;
    } catch (const orvo::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool Calibration::saveEncrypted(const orvo::String& path, const std::vector<std::uint8_t>& key, Messages& messages)
{
    try {
        Corvane5::LegacySession session;
        writeToSession(session, messages);
        std::vector<std::uint8_t> image = imageOf(session);
        image.resize((image.size() + 7) / 8 * 8, 0);
        const std::uint8_t zero[8] = {};
        orvo::Blowfish cipher(key.data(), key.size(), zero);
        cipher.encrypt(image.data(), std::uint32_t(image.size()));
        const orvo::String temporary = path + L".part";
        if (!orvo::WriteFileBytes(temporary, image.data(), image.size()))
            return false;
        if (!orvo::MoveFileTo(temporary, path, false)) {
            orvo::RemoveFile(temporary);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        messages.push_back(orvo::FromUtf8(e.what()));
        return false;
    }
}

Calibration::Ptr Calibration::loadEncrypted(const orvo::String& path, const std::vector<std::uint8_t>& key,
                                            Messages& messages)
{
    std::string bytes;
    try {
        if (!orvo::IsRegularFile(path))
            throw BadCalibration(tr("Failed to open file"));
        bytes = orvo::ReadFileBytes(path);
    } catch (const BadCalibration&) {
        throw;
    } catch (const std::exception&) {
        throw BadCalibration(tr("Failed to open file"));
    }
    std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    image.resize((image.size() + 7) / 8 * 8, 0);
    if (image.size() <= 8)
        throw BadCalibration(tr("Bad file size"));
    const std::uint8_t zero[8] = {};
    orvo::Blowfish cipher(key.data(), key.size(), zero);
    cipher.decrypt(image.data(), std::uint32_t(image.size()));
    if (std::memcmp(image.data(), "CORVANE v", 9) != 0)
        throw BadCalibration(tr("Not a valid corvane file"));
    // The padding to whole cipher blocks is not part of the image; its length is unknown here.
    Corvane5::LegacySession session;
    bool attached = false;
    for (std::size_t cut = 0; cut < 8 && !attached; ++cut)
        attached = openMemory(session, image.data(), image.size() - cut);
    if (!attached)
        throw BadCalibration(tr("Failed to attach corvane file"));
    const EcuIdentity identity = CalibrationFileReader::identityOf(session);
    if (identity.size() == 0)
        throw BadCalibration(tr("Could not read identity from calibration"));
    orvo::RefCountedGuardedPtr<Kiv> kiv = Kiv::loadKivForIdentity(identity);
    if (!kiv)
        throw BadCalibration(tr("Failed to load KIV file for the calibration"));
    Ptr cal(new Calibration(kiv.get()));
    cal->loadFromSession(session, messages);
    cal->setName(path);
    return cal;
}

orvo::String readCalibrationNotes(const orvo::String& path)
{
    if (path.empty())
        return {};
    try {
        std::string head;
        {
            std::unique_ptr<orvo::TFileStream> stream;
            try {
                stream = std::make_unique<orvo::TFileStream>(path, orvo::TFileStream::ModeRead);
            } catch (const orvo::Exception&) {
                return tr("Cannot read from file.");
            }
            if (stream->size() < 9)
                return {};
            stream->readBytes(head, 9);
        }
        if (head != "CORVANE v")
            return {};
        Corvane5::LegacySession session;
        Corvane5::FileOptions options(path);
        if (session.open(options) != CV5_OK)
            return tr("Error opening file:\r\n") + path;
        CV5_Item* notes = child(CV5_getRoot(session.handle()), kNotes);
        return notes ? decodeNotes(notes) : orvo::String();
    } catch (const std::exception& e) {
        return tr("Error reading file:\r\n") + orvo::FromUtf8(e.what());
    }
}

} // namespace orvocom
