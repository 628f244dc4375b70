#pragma once
// A list of names on the clipboard, under the format "OrvoNameListClipboardDataFormat": a raw
// version (0), a raw count and the names in the archive's binary string form. Besides it the
// names can be offered and accepted as plain text, one name a line, so that other programs
// can paste them and names typed elsewhere can be pasted here.

#include <wx/dataobj.h>

#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

class NameListClipboardData : public wxDataObject
{
public:
    explicit NameListClipboardData(bool offersText = true);
    explicit NameListClipboardData(const std::vector<String>& names, bool offersText = true);

    static const wxDataFormat& format();
    /// Reads or writes the names; a newer version than 0 leaves the list as it was.
    void serialize(Archive& archive);
    /// The same on a bare list. Bytes that end early or hold nonsense throw an
    /// orvo::ArchiveException and leave the list unchanged.
    static void serializeNames(Archive& archive, std::vector<String>& names);
    /// Text pieces between tabs, line breaks and commas, each trimmed; runs of separators
    /// give no pieces.
    static std::vector<String> namesFromText(const String& text);

    const std::vector<String>& names() const
    {
        return m_names;
    }
    const String& text() const
    {
        return m_text;
    }
    bool offersText() const
    {
        return m_offersText;
    }

    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    std::size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    /// The toolkit's Unicode text here is UTF-8; both text forms end in one zero byte.
    std::size_t GetDataSize(const wxDataFormat& format) const override;
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    /// False only for private bytes that cannot be read; the list then stays as it was.
    bool SetData(const wxDataFormat& format, std::size_t length, const void* buffer) override;

private:
    void build();
    std::string textBytes(const wxDataFormat& format) const;

    std::vector<String> m_names;
    std::string m_encoded;
    String m_text;
    bool m_offersText;
};

} // namespace orvo::gui::wx
