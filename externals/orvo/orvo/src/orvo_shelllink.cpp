#include "orvo/orvo_shelllink.h"

#include "orvo/orvo_filesystem.h"

#include <cctype>
#include <fstream>

namespace orvo {

namespace {

constexpr std::size_t kMaxLinkFileBytes = 64 * 1024;
// The description is read into a buffer of 255 characters with its terminator.
constexpr std::size_t kMaxDescription = 254;

std::string escapeValue(const std::string& v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

std::string unescapeValue(const std::string& v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += v[i]; break;
        }
    }
    return out;
}

std::string fileUrl(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

struct ShellLink::Private
{
    ShellPath target;
    String description;
    String linkFile;
};

ShellLink::ShellLink() : m_d(std::make_unique<Private>()) {}

ShellLink::ShellLink(const ShellLink& other) : m_d(std::make_unique<Private>(*other.m_d)) {}

ShellLink& ShellLink::operator=(const ShellLink& other)
{
    if (this != &other)
        *m_d = *other.m_d;
    return *this;
}

ShellLink::~ShellLink() = default;

ShellPath ShellLink::target() const
{
    return m_d->target;
}

void ShellLink::setTarget(const ShellPath& target)
{
    m_d->target = target;
}

String ShellLink::description() const
{
    return m_d->description;
}

void ShellLink::setDescription(const String& description)
{
    m_d->description = description;
}

String ShellLink::linkFile() const
{
    return m_d->linkFile;
}

bool ShellLink::save(const String& linkFile)
{
    if (!m_d->target.idList() || linkFile.empty())
        return false;
    String parsing;
    if (!m_d->target.node().getDisplayName(platform::shell::SHGDN_FORPARSING, parsing) || parsing.empty())
        return false;
    const std::string target = ToUtf8(parsing);
    const std::string url = target[0] == '/' && target.compare(0, 2, "//") != 0 ? fileUrl(target) : target;
    String name = m_d->description.empty() ? m_d->target.getName() : m_d->description;
    std::string text = "[Desktop Entry]\nType=Link\nName=" + escapeValue(ToUtf8(name)) + "\nURL=" + escapeValue(url) + "\n";
    if (!m_d->description.empty())
        text += "Comment=" + escapeValue(ToUtf8(m_d->description)) + "\n";
    if (!WriteFileBytes(linkFile, text.data(), text.size()))
        return false;
    m_d->linkFile = linkFile;
    return true;
}

bool ShellLink::parse(const std::string& bytes, String& target, String& description)
{
    if (bytes.size() > kMaxLinkFileBytes || bytes.find('\0') != std::string::npos)
        return false;
    bool inEntry = false, isLink = false;
    std::string url, comment;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inEntry || eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::size_t start = eq + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        const std::string value = unescapeValue(line.substr(start));
        if (key == "Type")
            isLink = value == "Link";
        else if (key == "URL")
            url = value;
        else if (key == "Comment")
            comment = value;
    }
    if (!isLink || url.empty())
        return false;
    target = IsFileUrl(FromUtf8(url)) ? PathFromFileUrl(FromUtf8(url)) : FromUtf8(url);
    if (target.empty())
        return false;
    description = String(FromUtf8(comment).Left(kMaxDescription));
    return true;
}

bool ShellLink::load(const String& linkFile)
{
    std::ifstream in(ToUtf8(linkFile), std::ios::binary);
    if (!in)
        return false;
    std::string bytes(kMaxLinkFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    String targetText, description;
    if (!parse(bytes, targetText, description))
        return false;
    ItemIdList* parsed = nullptr;
    if (!ParseShellPath(targetText, parsed) || !parsed)
        return false;
    IdListPtr owner(parsed);
    ShellPath target = ShellPath::fromIdList(parsed);
    if (!target.isValid())
        return false;
    m_d->linkFile = linkFile;
    m_d->target = target;
    m_d->description = description;
    return true;
}

} // namespace orvo
