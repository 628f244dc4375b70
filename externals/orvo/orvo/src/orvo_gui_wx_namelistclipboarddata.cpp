#include "orvo/orvo_gui_wx_namelistclipboarddata.h"

#include <cstring>
#include <sstream>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"

namespace orvo::gui::wx {

NameListClipboardData::NameListClipboardData() : wxDataObjectSimple(format())
{
}

NameListClipboardData::NameListClipboardData(const std::vector<String>& names)
    : wxDataObjectSimple(format()), m_names(names)
{
}

const wxDataFormat& NameListClipboardData::format()
{
    static const wxDataFormat f(L"OrvoNameListClipboardDataFormat");
    return f;
}

void NameListClipboardData::serialize(Archive& archive)
{
    serializeNames(archive, m_names);
}

void NameListClipboardData::serializeNames(Archive& archive, std::vector<String>& names)
{
    std::int32_t version = 0;
    if (archive.isStoring()) {
        std::uint32_t count = std::uint32_t(names.size());
        archive.writeRaw(&version, sizeof version);
        archive.writeRaw(&count, sizeof count);
        for (String& name : names)
            archive.serialize(name);
        return;
    }
    archive.readRaw(&version, sizeof version);
    if (version > 0)
        return;
    std::uint32_t count = 0;
    archive.readRaw(&count, sizeof count);
    // Filled aside, so that data that ends early (a count no bytes back up) changes nothing.
    std::vector<String> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        String name;
        archive.serialize(name);
        read.push_back(std::move(name));
    }
    names = std::move(read);
}

std::string NameListClipboardData::bytes() const
{
    std::ostringstream out;
    {
        Archive ar(out, Archive::Save);
        std::vector<String> names = m_names;
        serializeNames(ar, names);
    }
    return out.str();
}

std::size_t NameListClipboardData::GetDataSize() const
{
    return bytes().size();
}

bool NameListClipboardData::GetDataHere(void* buffer) const
{
    const std::string b = bytes();
    std::memcpy(buffer, b.data(), b.size());
    return true;
}

bool NameListClipboardData::SetData(std::size_t length, const void* buffer)
{
    std::istringstream in(std::string(static_cast<const char*>(buffer), length));
    try {
        Archive ar(in, Archive::Load);
        serializeNames(ar, m_names);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

} // namespace orvo::gui::wx
