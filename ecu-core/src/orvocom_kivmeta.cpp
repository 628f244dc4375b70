// The META keys a definition reads itself, its identity section and the fast identity scan of
// listed definitions, and the completion of one family of definitions after loading.

#include "orvocom/orvocom_kiv.h"

#include "orvo/orvo_stringtoint.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"

#include <algorithm>
#include <cstring>

namespace orvocom {

namespace {

orvo::String trimmed(const orvo::String& text)
{
    orvo::String t = text;
    t.Trim(true).Trim(false);
    return t;
}

std::string trimmedUtf8(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

orvo::String Kiv::getMetaValue(const orvo::String& key) const
{
    const MetaEntry* e = findMetaEntry(key);
    return e && e->size() >= 2 ? (*e)[1] : orvo::String();
}

void Kiv::setMetaValue(const orvo::String& key, const orvo::String& value)
{
    for (MetaEntry& e : m_metaEntries) {
        if (!e.empty() && e.front() == key) {
            e.resize(2);
            e[1] = value;
            return;
        }
    }
    m_metaEntries.push_back({key, value});
}

void Kiv::setMetaEntries(std::vector<MetaEntry> entries)
{
    m_metaEntries = std::move(entries);
    blobs.clear();
}

void Kiv::erasePinConfig()
{
    const auto it = std::find_if(m_metaEntries.begin(), m_metaEntries.end(),
                                 [](const MetaEntry& e) { return !e.empty() && e.front() == L"pin_config"; });
    if (it != m_metaEntries.end())
        m_metaEntries.erase(it);
}

void Kiv::setSystemConstant(const orvo::String& name, const orvo::String& value)
{
    for (MetaEntry& e : m_metaEntries) {
        if (e.empty() || e.front() != L"SYSTEM_CONSTANTS")
            continue;
        for (std::size_t i = 1; i < e.size(); i += 2) {
            if (e[i] != name)
                continue;
            if (i + 1 < e.size())
                e[i + 1] = value;
            else
                e.push_back(value);
            return;
        }
        e.push_back(name);
        e.push_back(value);
        return;
    }
    m_metaEntries.push_back({L"SYSTEM_CONSTANTS", name, value});
}

std::int32_t Kiv::getCommsReadOptimize() const
{
    const MetaEntry* e = findMetaEntry(L"COMMS_READ_OPTIMIZE");
    if (!e)
        return 0;
    if (e->size() < 2)
        return 1;
    return orvo::StringToBool((*e)[1]) ? 1 : 2;
}

std::uint32_t Kiv::getCoproIspMaxSize() const
{
    const MetaEntry* e = findMetaEntry(L"COPRO_ISP_MAX_SIZE_BYTES");
    if (!e || e->size() < 2)
        return 0x62000;
    return orvo::StringToUInt((*e)[1]);
}

bool Kiv::isCoproBootloader() const
{
    return trimmed(m_ecuName).EndsWith(L"CPB") || findMetaEntry(L"COPRO_BOOTLOADER") != nullptr;
}

void Kiv::getBlobReadWriteSize(const orvo::String& name, std::int32_t& readSize, std::int32_t& writeSize) const
{
    readSize = 0;
    writeSize = 0;
    for (const MetaEntry& e : m_metaEntries) {
        if (e.size() < 4 || e.front() != L"BLOB_RW_SIZE")
            continue;
        bool ok = true;
        std::int32_t r = orvo::StringToInt(e[2], &ok, 10);
        if (!ok)
            r = 0;
        ok = true;
        std::int32_t w = orvo::StringToInt(e[3], &ok, 10);
        if (!ok)
            w = 0;
        if (!e[1].empty()) {
            if (e[1].CmpNoCase(name) != 0)
                continue;
            if (r != 0)
                readSize = r;
            if (w != 0)
                writeSize = w;
        } else {
            if (r != 0 && readSize == 0)
                readSize = r;
            if (w != 0 && writeSize == 0)
                writeSize = w;
        }
    }
}

void Kiv::rebuildUnsecurePages()
{
    m_unsecurePages.clear();
    const MetaEntry* e = findMetaEntry(L"UNSECURE_PAGES");
    if (!e)
        return;
    for (std::size_t i = 1; i < e->size(); ++i) {
        bool ok = true;
        const std::uint32_t page = orvo::StringToUInt((*e)[i], &ok, -1);
        if (ok && !(*e)[i].empty())
            m_unsecurePages.push_back(EcuDataRef{page << 8, 0x100, 0});
    }
}

bool Kiv::isCustomerDefinition() const
{
    const MetaEntry* e = findMetaEntry(L"CUSTOMER_KIV");
    if (!e)
        return false;
    if (e->size() < 2)
        return true;
    bool ok = true;
    const bool value = orvo::StringToBool((*e)[1], &ok);
    return !ok || value;
}

void Kiv::completeIdentity()
{
    const std::string stored = orvo::ToUtf8(getMetaValue(L"IDENTITY"));
    if (!stored.empty())
        m_identity.parseJson(stored);
    m_identity.setString("Name", m_ecuName);
    m_identity.setString("Version", m_ecuVersion);
    if (isCustomerDefinition())
        m_identity.setBool("RestrictedAccess", true);
    if (!m_identity.has("DefinitionType"))
        m_identity.setString("DefinitionType", m_keepIdentityWidths ? L"A2L" : L"kiv");
    m_versionText.clear();
    const std::string now = m_identity.toJson();
    if (now != stored)
        setMetaValue(L"IDENTITY", orvo::FromUtf8(now));
}

bool Kiv::scanIdentity(const KivArchive& ar)
{
    const std::vector<std::uint8_t>& bytes = ar.content();
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string name = trimmedUtf8(orvo::ToUtf8(m_ecuName));
    const std::string version = trimmedUtf8(orvo::ToUtf8(m_ecuVersion));
    constexpr std::string_view Marker = "IDENTITY";
    constexpr std::string_view Key = "\"Name\":";
    for (std::size_t at = all.find(Marker); at != std::string_view::npos; at = all.find(Marker, at + 1)) {
        const std::size_t from = at + Marker.size();
        for (std::size_t key = all.find(Key, from); key != std::string_view::npos; key = all.find(Key, key + 1)) {
            const std::size_t open = all.rfind('{', key);
            if (open == std::string_view::npos || open < from)
                continue;
            // The balanced object from the brace, strings skipped.
            std::size_t depth = 0, end = std::string_view::npos;
            bool inString = false;
            for (std::size_t i = open; i < all.size() && end == std::string_view::npos; ++i) {
                const char c = all[i];
                if (inString) {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{') {
                    ++depth;
                } else if (c == '}' && --depth == 0) {
                    end = i;
                }
            }
            if (end == std::string_view::npos)
                continue;
            EcuIdentity candidate;
            if (!candidate.parseJson(all.substr(open, end - open + 1)))
                continue;
            const std::string n = trimmedUtf8(candidate.getStringValue("Name").value_or(std::string()));
            // Versions are stored padded to their width, so both sides are compared trimmed.
            const std::string v = trimmedUtf8(candidate.getStringValue("Version").value_or(std::string()));
            if (n == name && v == version) {
                setIdentity(candidate);
                return true;
            }
            break;
        }
    }
    return false;
}

void Kiv::applyVyk94Fixups()
{
    if (m_keepIdentityWidths || trimmed(m_ecuName) != L"VYK94")
        return;
    struct Input { const wchar_t* name; const wchar_t* pullup; };
    static constexpr Input inputs[19] = {
        {L"Knock 2", L"0"},       {L"Knock", L"0"},          {L"Oxygen 2", L"47000"},
        {L"Oxygen 1", L"47000"},  {L"MAP", L"47000"},        {L"Pedal 2", L"47000"},
        {L"Pedal 1", L"47000"},   {L"Air Intake Temperature", L"4700"},
        {L"Active Throttle 2", L"47000"}, {L"Active Throttle 1", L"47000"},
        {L"Coolant Temperature", L"2200"}, {L"MAF", L"47000"}, {L"IGSWT", L"0"},
        {L"PWR", L"0"},           {L"", L"4700"},            {L"", L"4700"},
        {L"", L"4700"},           {L"Active Throttle 3", L"47000"}, {L"Active Throttle 4", L"47000"},
    };
    for (std::int32_t n = 1; n <= 19; ++n) {
        Parameter* channel = findAnalogInput(n);
        if (!channel)
            continue;
        const Input& in = inputs[n - 1];
        if (!channel->hasAttribute(L"input_name") && in.name[0] != 0)
            channel->setAttribute(L"input_name", in.name);
        if (!channel->hasAttribute(L"pullup"))
            channel->setAttribute(L"pullup", in.pullup);
    }
    struct Source { const wchar_t* name; std::uint8_t input; };
    static constexpr Source sources[] = {{L"AIT source", 8}, {L"Coolant source", 11}, {L"MAP source", 5}, {L"MAP2 source", 5}};
    for (const Source& s : sources) {
        Option* option = findOption(s.name);
        if (!option || option->isPointer())
            continue;
        if (option->defaultValues().empty()) {
            const std::uint32_t size = option->dataRef().size;
            if (size == 1)
                option->setDefaultValues({s.input});
            else if (size == 2)
                option->setDefaultValues(option->getEndianMode() == 2 ? std::vector<std::uint8_t>{0, s.input}
                                                                       : std::vector<std::uint8_t>{s.input, 0});
        }
        if (!option->hasAttribute(L"a2d_in"))
            option->setAttribute(L"a2d_in", L"1");
    }
}

} // namespace orvocom
