#include "orvo/orvo_archivexmldoc.h"

#include "orvo/orvo_stringarg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo {

namespace {

// Replaces the file only once the new text is completely on disk.
bool writeFileAtomically(const String& path, const std::string& bytes)
{
    const std::filesystem::path target(path.toStdWString());
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / (target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.string().c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

std::string trimmedFloat(double value, const char* format)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string s(buffer);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s += '0';
    }
    return s;
}

std::string numberText(const std::string& value)
{
    return value.substr(0, 63);
}

} // namespace

ArchiveXmlDoc::ArchiveXmlDoc(std::uint32_t flags)
    : ArchiveMemento(flags | Text | Typed)
    , m_doc(std::make_shared<XmlDoc>())
    , m_cursor(m_doc.get())
{
    m_codePage = CP_Utf8;
}

ArchiveXmlDoc::ArchiveXmlDoc(const String& path, std::uint32_t flags) : ArchiveXmlDoc(flags)
{
    m_path = path;
    setFilePath(path);
    if (isLoading()) {
        const XmlParseResult r = m_doc->parseFile(path);
        if (!r.ok)
            corrupted(r);
    }
}

ArchiveXmlDoc::ArchiveXmlDoc(const ArchiveXmlDoc& other)
    : ArchiveMemento(static_cast<const Archive&>(other))
    , m_doc(other.m_doc)
    , m_cursor(other.m_cursor)
    , m_attribute(other.m_attribute)
    , m_cdata(other.m_cdata)
    , m_missing(other.m_missing)
    , m_pretty(other.m_pretty)
    , m_indentChar(other.m_indentChar)
    , m_indentCount(other.m_indentCount)
{
}

ArchiveXmlDoc::~ArchiveXmlDoc()
{
    try {
        save();
    } catch (...) {
        // reported through the error signal; a destructor must not throw
    }
}

void ArchiveXmlDoc::corrupted(const XmlParseResult& r) const
{
    throw ArchiveCorruptedException(String("Corrupted XML Archive:\n\n\"%0\"\n\n").arg(m_path) + r.message +
                                    String("\n\nline: %0, col: %1").arg(r.line).arg(r.column));
}

void ArchiveXmlDoc::load(const String& text)
{
    load(ToUtf8(text));
}

void ArchiveXmlDoc::load(const std::string& utf8)
{
    const XmlParseResult r = m_doc->parse(std::string_view(utf8));
    m_cursor.reset(m_doc.get());
    m_missing = 0;
    m_attribute = m_cdata = 0;
    if (!r.ok)
        corrupted(r);
}

XmlDoc::WriteOptions ArchiveXmlDoc::options() const
{
    XmlDoc::WriteOptions o;
    o.declaration = true;
    o.pretty = m_pretty;
    o.indentChar = m_indentChar;
    o.indentCount = m_indentCount;
    return o;
}

void ArchiveXmlDoc::setOutputOptions(bool pretty, char indentChar, unsigned indentCount)
{
    m_pretty = pretty;
    m_indentChar = indentChar;
    m_indentCount = indentCount;
}

void ArchiveXmlDoc::save(std::string& utf8) const
{
    utf8 = m_doc->toUtf8(options());
}

void ArchiveXmlDoc::save(String& text) const
{
    text = FromUtf8(m_doc->toUtf8(options()));
}

void ArchiveXmlDoc::save()
{
    if (!isStoring() || m_path.empty())
        return;
    const String path = std::exchange(m_path, String());
    if (!writeFileAtomically(path, m_doc->toUtf8(options())))
        reportError(String("Failed to write to \"%0\")").arg(path));
}

RCPtr<ArchiveXmlDoc> ArchiveXmlDoc::createReader() const
{
    RCPtr<ArchiveXmlDoc> reader(new ArchiveXmlDoc(Load));
    reader->m_doc = m_doc;
    reader->m_cursor.reset(m_doc.get());
    return reader;
}

bool ArchiveXmlDoc::currentValue(std::string& utf8)
{
    if (m_missing > 0)
        return false;
    if (m_attribute) {
        utf8 = m_doc->valueUtf8(m_attribute);
        return true;
    }
    const XmlDoc::NodeId n = m_cursor.current();
    switch (m_doc->kind(n)) {
    case XmlNodeKind::Text:
        utf8 = m_doc->valueUtf8(n);
        return true;
    case XmlNodeKind::CData: {
        utf8 = m_doc->valueUtf8(n);
        XmlDoc::NodeId last = n;
        for (XmlDoc::NodeId s = m_doc->nextSibling(n); s && m_doc->kind(s) == XmlNodeKind::CData; s = m_doc->nextSibling(s)) {
            utf8 += m_doc->valueUtf8(s);
            last = s;
        }
        m_cursor.setCurrent(last);
        return true;
    }
    case XmlNodeKind::Element: {
        const XmlDoc::NodeId c = m_doc->firstChild(n);
        utf8 = c ? m_doc->valueUtf8(c) : std::string();
        if (c && m_doc->kind(c) == XmlNodeKind::CData)
            for (XmlDoc::NodeId s = m_doc->nextSibling(c); s && m_doc->kind(s) == XmlNodeKind::CData; s = m_doc->nextSibling(s))
                utf8 += m_doc->valueUtf8(s);
        return true;
    }
    default:
        utf8.clear();
        return true;
    }
}

void ArchiveXmlDoc::storeValue(const std::string& utf8)
{
    if (m_attribute) {
        m_doc->setValue(m_attribute, std::string_view(utf8));
        return;
    }
    if (m_cdata) {
        m_doc->setValue(m_cdata, std::string_view(utf8));
        return;
    }
    const XmlDoc::NodeId t = m_doc->addChild(m_cursor.current(), XmlNodeKind::Text);
    m_doc->setValue(t, std::string_view(utf8));
}

void ArchiveXmlDoc::readString(String& text)
{
    if (currentValue(m_value))
        text = FromUtf8(m_value);
}
void ArchiveXmlDoc::writeString(const String& text)
{
    storeValue(ToUtf8(text));
}
void ArchiveXmlDoc::readWString(std::wstring& text)
{
    if (currentValue(m_value))
        text = FromUtf8(m_value).toStdWString();
}
void ArchiveXmlDoc::writeWString(const std::wstring& text)
{
    storeValue(ToUtf8(String(text)));
}
void ArchiveXmlDoc::readUtf8(std::string& text)
{
    if (currentValue(m_value))
        text = m_value;
}
void ArchiveXmlDoc::writeUtf8(const std::string& text)
{
    storeValue(text);
}

void ArchiveXmlDoc::writeComment(const String& text)
{
    if (text.find(L"--") != String::npos || (!text.empty() && (text[0] == L'-' || text.Last() == L'-')))
        throw ArchiveException(String("Invalid comment: \"%0\"").arg(text));
    const XmlDoc::NodeId c = m_doc->addChild(m_cursor.current(), XmlNodeKind::Comment);
    m_doc->setValue(c, std::string_view(ToUtf8(text)));
}

void ArchiveXmlDoc::writeValue(bool value) { storeValue(value ? "1" : "0"); }
void ArchiveXmlDoc::writeValue(char value) { storeValue(std::string(1, value)); }
void ArchiveXmlDoc::writeValue(signed char value) { storeValue(std::to_string(int(value))); }
void ArchiveXmlDoc::writeValue(unsigned char value) { storeValue(std::to_string(unsigned(value))); }
void ArchiveXmlDoc::writeValue(short value) { storeValue(std::to_string(int(value))); }
void ArchiveXmlDoc::writeValue(unsigned short value) { storeValue(std::to_string(unsigned(value))); }
void ArchiveXmlDoc::writeValue(int value) { storeValue(std::to_string(value)); }
void ArchiveXmlDoc::writeValue(unsigned int value) { storeValue(std::to_string(value)); }
void ArchiveXmlDoc::writeValue(long long value) { storeValue(std::to_string(value)); }
void ArchiveXmlDoc::writeValue(unsigned long long value) { storeValue(std::to_string(value)); }
void ArchiveXmlDoc::writeValue(long value) { storeValue(std::to_string(int(value))); }
void ArchiveXmlDoc::writeValue(unsigned long value) { storeValue(std::to_string(unsigned(value))); }
void ArchiveXmlDoc::writeValue(float value) { storeValue(trimmedFloat(double(value), "%.9f")); }
void ArchiveXmlDoc::writeValue(double value) { storeValue(trimmedFloat(value, "%.16f")); }
void ArchiveXmlDoc::writeValue(long double value) { storeValue(trimmedFloat(double(value), "%.16f")); }

template <class T>
void ArchiveXmlDoc::readInteger(T& value)
{
    if (!currentValue(m_value))
        return;
    const std::string text = numberText(m_value);
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_signed_v<T>) {
        const long long v = std::strtoll(begin, &end, hex ? 16 : 10);
        if (end != begin)
            value = static_cast<T>(v);
    } else {
        const unsigned long long v = std::strtoull(begin, &end, hex ? 16 : 10);
        if (end != begin)
            value = static_cast<T>(v);
    }
}

template <class T>
void ArchiveXmlDoc::readFloat(T& value)
{
    if (!currentValue(m_value))
        return;
    const std::string text = numberText(m_value);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str())
        value = static_cast<T>(v);
}

void ArchiveXmlDoc::readValue(bool& value)
{
    if (!currentValue(m_value))
        return;
    if (m_value == "1" || m_value == "true")
        value = true;
    else if (m_value == "0" || m_value == "false")
        value = false;
    else
        throw ArchiveException(String("Invalid boolean value"));
}
void ArchiveXmlDoc::readValue(char& value)
{
    if (!currentValue(m_value))
        return;
    if (m_value.empty())
        throw ArchiveException(String("Invalid char value"));
    value = m_value[0];
}
void ArchiveXmlDoc::readValue(signed char& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(unsigned char& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(short& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(unsigned short& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(int& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(unsigned int& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(long long& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(unsigned long long& value) { readInteger(value); }
void ArchiveXmlDoc::readValue(long& value)
{
    int v = int(value);
    readInteger(v);
    value = v;
}
void ArchiveXmlDoc::readValue(unsigned long& value)
{
    unsigned v = unsigned(value);
    readInteger(v);
    value = v;
}
void ArchiveXmlDoc::readValue(float& value) { readFloat(value); }
void ArchiveXmlDoc::readValue(double& value) { readFloat(value); }
void ArchiveXmlDoc::readValue(long double& value) { readFloat(value); }

bool ArchiveXmlDoc::isStructured() const
{
    return true;
}

bool ArchiveXmlDoc::beginElement(const wchar_t* name)
{
    const std::string n = ToUtf8(String(name));
    if (isStoring()) {
        const XmlDoc::NodeId e = m_doc->addChild(m_cursor.current(), XmlNodeKind::Element);
        m_doc->setName(e, std::string_view(n));
        m_cursor.push(e);
        return true;
    }
    if (m_missing > 0) {
        ++m_missing;
        return false;
    }
    if (m_cursor.enterChild(n))
        return true;
    m_missing = 1;
    return false;
}

void ArchiveXmlDoc::endElement()
{
    if (m_missing > 0) {
        --m_missing;
        return;
    }
    m_cursor.pop();
}

bool ArchiveXmlDoc::hasElement(const wchar_t* name)
{
    return m_missing == 0 && m_doc->findChild(m_cursor.current(), ToUtf8(String(name))) != 0;
}

bool ArchiveXmlDoc::beginCData()
{
    if (isStoring()) {
        m_cdata = m_doc->addChild(m_cursor.current(), XmlNodeKind::CData);
        m_cursor.push(m_cdata);
        return true;
    }
    if (m_missing > 0 || !m_cursor.enterFirstCData())
        return false;
    m_cdata = m_cursor.current();
    return true;
}

void ArchiveXmlDoc::endCData()
{
    if (m_cdata)
        m_cursor.pop();
    m_cdata = 0;
}

bool ArchiveXmlDoc::beginAttribute(const wchar_t* name)
{
    const std::string n = ToUtf8(String(name));
    if (isStoring()) {
        m_attribute = m_doc->addAttribute(m_cursor.current());
        m_doc->setName(m_attribute, std::string_view(n));
        return true;
    }
    m_attribute = m_missing > 0 ? 0 : m_doc->findAttribute(m_cursor.current(), n);
    return m_attribute != 0;
}

bool ArchiveXmlDoc::inAttribute() const
{
    return m_attribute != 0;
}

void ArchiveXmlDoc::endAttribute()
{
    m_attribute = 0;
}

bool ArchiveXmlDoc::hasAttribute(const wchar_t* name)
{
    return m_missing == 0 && m_doc->findAttribute(m_cursor.current(), ToUtf8(String(name))) != 0;
}

RCPtr<ArchiveMemento> ArchiveXmlDoc::createMemento()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlDoc(*this));
}

RCPtr<ArchiveMemento> ArchiveXmlDoc::cloneMemento() const
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlDoc(*this));
}

// A failed call enters nothing and the caller does not end it, so the missing depth stays as is.
bool ArchiveXmlDoc::enterFirstChild()
{
    return isLoading() && m_missing == 0 && m_cursor.enterFirstChild();
}

bool ArchiveXmlDoc::enterNextChild()
{
    return isLoading() && m_missing == 0 && m_cursor.enterNextChild();
}

String ArchiveXmlDoc::currentName() const
{
    const XmlDoc::NodeId n = m_cursor.current();
    return m_doc->kind(n) == XmlNodeKind::Element ? m_doc->name(n) : String();
}

void ArchiveXmlDoc::setNormalizeText(bool normalize)
{
    m_normalizeText = normalize;
    m_doc->setVerbatim(!normalize);
}

void ArchiveXmlDoc::copyTo(Archive& target)
{
    if (m_missing > 0)
        return;
    const XmlDoc::NodeId from = m_cursor.current();
    if (auto* doc = dynamic_cast<ArchiveXmlDoc*>(&target)) {
        doc->m_doc->copySubtree(doc->m_cursor.current(), *m_doc, from);
        return;
    }
    // Replay through the target's operations; an explicit stack keeps deep trees off the call stack.
    struct Frame
    {
        XmlDoc::NodeId next;
        bool close;
    };
    const auto replayAttributes = [&](XmlDoc::NodeId node) {
        std::vector<XmlDoc::NodeId> attrs;
        for (XmlDoc::NodeId a = m_doc->firstAttribute(node); a; a = m_doc->nextSibling(a))
            attrs.push_back(a);
        for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
            target.beginAttribute(m_doc->name(*it).wc_str());
            target.writeString(m_doc->value(*it));
            target.endAttribute();
        }
    };
    replayAttributes(from);
    std::vector<Frame> stack{{m_doc->firstChild(from), false}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.next) {
            const bool close = f.close;
            stack.pop_back();
            if (close)
                target.endElement();
            continue;
        }
        const XmlDoc::NodeId n = f.next;
        f.next = m_doc->nextSibling(n);
        switch (m_doc->kind(n)) {
        case XmlNodeKind::Element:
            if (target.beginElement(m_doc->name(n).wc_str())) {
                replayAttributes(n);
                stack.push_back({m_doc->firstChild(n), true});
            } else {
                target.endElement();
            }
            break;
        case XmlNodeKind::Text:
            target.writeString(m_doc->value(n));
            break;
        case XmlNodeKind::CData:
            target.beginCData();
            target.writeString(m_doc->value(n));
            target.endCData();
            break;
        case XmlNodeKind::Comment:
            target.writeComment(m_doc->value(n));
            break;
        default:
            break;
        }
    }
}

String ArchiveXmlDoc::toText() const
{
    String text;
    save(text);
    return text;
}

} // namespace orvo
