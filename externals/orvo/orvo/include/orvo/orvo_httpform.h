#pragma once
// The body of an HTML form post: text fields and file fields, written URL-encoded when there
// are no file fields and as multipart/form-data otherwise. Names and values are narrow texts
// the owner has already encoded (UTF-8 for multipart bodies).

#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

class TStream;

class HttpForm
{
public:
    struct Field
    {
        std::string name;
        std::string value;
    };
    struct File
    {
        std::string name;
        String path;
        /// Not owned; null: the file is read from the path.
        TStream* source = nullptr;
    };

    void addField(const std::string& name, const std::string& value);
    void addFile(const std::string& name, const String& path, TStream* source = nullptr);

    /// The stored content type, or "application/x-www-form-urlencoded" when none is stored. The
    /// owner of a form with file fields stores the multipart type with its boundary.
    std::wstring contentType() const;
    void setContentType(const std::wstring& type)
    {
        m_contentType = type;
    }
    const std::string& boundary() const
    {
        return m_boundary;
    }
    void setBoundary(const std::string& boundary)
    {
        m_boundary = boundary;
    }
    const std::vector<Field>& fields() const
    {
        return m_fields;
    }
    const std::vector<File>& files() const
    {
        return m_files;
    }

    /// A file that cannot be opened throws the file stream's error.
    void write(TStream& out) const;

private:
    std::vector<Field> m_fields;
    std::vector<File> m_files;
    std::wstring m_contentType;
    std::string m_boundary;
};

namespace detail {
/// A name or file name inside a part's header: '"', CR and LF become %22, %0D and %0A so the
/// header line stays one quoted text.
std::string QuotedPartName(const std::string& name);
} // namespace detail

} // namespace orvo
