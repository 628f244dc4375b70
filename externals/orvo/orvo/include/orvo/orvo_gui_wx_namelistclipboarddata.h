#pragma once
// A list of names on the clipboard, under the format "OrvoNameListClipboardDataFormat": a raw
// version (0), a raw count and the names in the archive's binary string form.

#include <wx/dataobj.h>

#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

class NameListClipboardData : public wxDataObjectSimple
{
public:
    NameListClipboardData();
    explicit NameListClipboardData(const std::vector<String>& names);

    static const wxDataFormat& format();
    /// Reads or writes the names; a newer version than 0 leaves the list as it was.
    void serialize(Archive& archive);
    /// The same on a bare list. Bytes that end early or hold nonsense throw an
    /// orvo::ArchiveException and leave the list unchanged.
    static void serializeNames(Archive& archive, std::vector<String>& names);

    const std::vector<String>& names() const
    {
        return m_names;
    }

    std::size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(std::size_t length, const void* buffer) override;

private:
    std::string bytes() const;
    std::vector<String> m_names;
};

} // namespace orvo::gui::wx
