#include "orvo/orvo_archivexml.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tstream.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo {

void ArchiveXmlState::resetCursors()
{
    builder.reset(*dom);
    reader.reset(*dom);
    missing = 0;
    attribute.clear();
    cdataOpen = false;
}

DomElement* ArchiveXmlState::currentElement() const
{
    return loading ? reader.currentElement() : const_cast<DomBuilder&>(builder).cursor().currentElement();
}

namespace {

std::atomic<bool> g_failNextFlush{false};

// The operations the archive and its mementos share.
struct Ops
{
    Archive& a;
    ArchiveXmlState& s;

    void read(String& text)
    {
        if (s.reader.atEnd())
            return;
        if (!s.attribute.empty()) {
            bool found = false;
            const DomElement* e = s.reader.currentElement();
            text = e ? e->attribute(s.attribute, found) : String();
            return;
        }
        const DomNode* n = s.reader.current();
        if (n->asText() || n->asCDATA()) {
            text = n->text();
            return;
        }
        if (const DomElement* e = n->asElement(); e && e->childCount()) {
            const DomNode* c = e->child(0);
            if (c->asText() || c->asCDATA())
                text = c->text();
        }
    }

    void write(const String& text)
    {
        DomComposite* c = s.builder.current();
        if (!c)
            return;
        if (!s.attribute.empty()) {
            if (DomElement* e = c->asElement())
                e->setAttribute(s.attribute, text);
            return;
        }
        if (s.cdataOpen) {
            if (c->childCount() && c->child(c->childCount() - 1)->asCDATA())
                c->child(c->childCount() - 1)->appendText(text);
            else
                s.builder.cdata(text);
            return;
        }
        s.builder.normalizeText = a.normalizeText();
        s.builder.text(text);
    }

    void comment(const String& text)
    {
        if (!s.loading)
            s.builder.comment(text);
    }

    bool beginElement(const wchar_t* name)
    {
        if (!s.attribute.empty())
            throw ArchiveException(String("Attribute '%1' may not have children").arg(s.attribute));
        if (!s.loading) {
            s.builder.startElement(String(name));
            return true;
        }
        if (s.reader.atEnd()) {
            ++s.missing;
            return false;
        }
        if (s.reader.enterChild(String(name)))
            return true;
        s.missing = 1;
        return false;
    }

    void endElement()
    {
        if (!s.loading) {
            s.builder.endElement();
            return;
        }
        if (s.missing > 0) {
            if (--s.missing == 0)
                s.reader.leave();
            return;
        }
        s.reader.leave();
    }

    bool hasElement(const wchar_t* name)
    {
        return !s.loading || (!s.reader.atEnd() && s.reader.hasChildElement(String(name)));
    }

    bool beginCData()
    {
        if (s.cdataOpen)
            throw ArchiveException(String("CDATA sections may not be nested."));
        s.cdataOpen = true;
        return true;
    }

    bool beginAttribute(const wchar_t* name)
    {
        s.attribute = String(name);
        return !s.loading || (!s.reader.atEnd() && s.reader.hasAttribute(s.attribute));
    }

    bool hasAttribute(const wchar_t* name)
    {
        return !s.loading || (!s.reader.atEnd() && s.reader.hasAttribute(String(name)));
    }

    bool enterFirstChild()
    {
        return s.loading && !s.reader.atEnd() && s.reader.enterFirstChild();
    }

    bool enterNextChild()
    {
        return s.loading && !s.reader.atEnd() && s.reader.enterNextChild();
    }

    String currentName() const
    {
        const DomElement* e = s.currentElement();
        return e ? e->name() : String();
    }
};

String documentText(const ArchiveXmlState& s, bool declaration, bool pretty, unsigned width, bool tabs)
{
    XmlFormat f;
    f.declaration = declaration;
    f.escapeText = s.escape;
    f.pretty = pretty;
    f.indentWidth = width;
    f.indentWithTabs = tabs;
    return f.toString(*s.dom);
}

std::string utf8Of(const String& text)
{
    return ToUtf8(text);
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

#define ORVO_XML_OPS Ops{*this, m_state}

ArchiveXml::ArchiveXml(std::uint32_t flags) : Archive(flags | Text, 0)
{
    m_state.dom = new Dom;
    m_state.loading = isLoading();
    m_state.resetCursors();
    m_codePage = CP_Utf8;
}

ArchiveXml::ArchiveXml(const String& path, std::uint32_t flags) : ArchiveXml(flags)
{
    m_targetPath = path;
    setFilePath(path);
    if (isLoading()) {
        readFile();
        return;
    }
    const std::filesystem::path target(path.toStdWString());
    const auto openFailed = [&](int error) {
        return ArchiveInvalidFileException(
            String("Failed to open \"%1\" for writing. Win32 last error: %2").arg(path).arg(error));
    };
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) {
        m_targetFd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_targetFd < 0)
            throw openFailed(errno);
    }
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / (target.filename().string() + ".XXXXXX")).string();
    m_tempFd = ::mkstemp(pattern.data());
    if (m_tempFd < 0) {
        const int error = errno;
        if (m_targetFd >= 0)
            ::close(m_targetFd);
        m_targetFd = -1;
        throw openFailed(error);
    }
    // mkstemp creates 0600; a settings file is as readable as any file the user creates
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_tempFd, 0666 & ~mask);
    m_tempPath = FromUtf8(pattern);
    m_tempInUse = true;
    m_pending = true;
}

ArchiveXml::~ArchiveXml()
{
    try {
        flush();
    } catch (...) {
        // a destructor must not throw; flush reports its own failures through the error signal
    }
    if (m_tempFd >= 0)
        ::close(m_tempFd);
    if (m_targetFd >= 0)
        ::close(m_targetFd);
    if (m_tempInUse)
        std::remove(utf8Of(m_tempPath).c_str());
}

void ArchiveXml::failNextFlushForTesting()
{
    g_failNextFlush = true;
}

void ArchiveXml::readFile()
{
    std::ifstream in(std::filesystem::path(m_targetPath.toStdWString()), std::ios::binary);
    if (!in.is_open())
        throw ArchiveInvalidFileException(String("Failed to open \"%1\" for reading").arg(m_targetPath));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ArchiveReadFailException(String("Failed to read \"%1\"").arg(m_targetPath));
    TConstMemRefStream stream(bytes.data(), bytes.size());
    XmlFormat format;
    format.escapeText = m_state.escape;
    format.throwOnError = true;
    try {
        format.read(*m_state.dom, stream, CP_Utf8);
    } catch (const DomXmlException& e) {
        m_state.dom->reset();
        m_state.resetCursors();
        throw ArchiveCorruptedException(String("Corrupted XML Archive:\n\n\"%0\"\n\n").arg(m_targetPath) + e.message());
    } catch (const Exception& e) {
        m_state.dom->reset();
        m_state.resetCursors();
        String message = e.message();
        if (!m_targetPath.empty())
            message += String(L"\n") + m_targetPath;
        throw ArchiveException(message);
    }
    m_codePage = format.codePage;
    m_state.resetCursors();
}

void ArchiveXml::flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    XmlFormat format;
    format.codePage = CP_Utf8;
    format.escapeText = m_state.escape;
    format.pretty = m_state.pretty;
    format.indentWidth = m_state.indentWidth;
    format.indentWithTabs = m_state.indentWithTabs;
    std::vector<std::uint8_t> bytes;
    EncodeString(format.toString(*m_state.dom), bytes, CP_Utf8);
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    bool ok = writeAll(m_tempFd, bytes) && ::fsync(m_tempFd) == 0;
    ok = ::close(m_tempFd) == 0 && ok;
    m_tempFd = -1;
    if (m_targetFd >= 0) {
        ::close(m_targetFd);
        m_targetFd = -1;
    }
    if (g_failNextFlush.exchange(false))
        ok = false;
    const std::string temp = utf8Of(m_tempPath);
    if (ok)
        ok = std::rename(temp.c_str(), utf8Of(m_targetPath).c_str()) == 0;
    if (ok)
        m_tempInUse = false;
    else
        std::remove(temp.c_str());
    m_tempInUse = false;
    if (!ok)
        reportError(String("Failed to write to \"%0\")").arg(m_targetPath));
}

void ArchiveXml::writeToString(String& out, bool useOptions) const
{
    if (useOptions)
        out = documentText(m_state, true, m_state.pretty, m_state.indentWidth, m_state.indentWithTabs);
    else
        out = documentText(m_state, true, false, 4, true);
}

void ArchiveXml::readFromString(const String& text)
{
    XmlFormat format;
    format.escapeText = m_state.escape;
    format.throwOnError = false;
    format.parse(*m_state.dom, text);
    m_state.resetCursors();
}

DomNode* ArchiveXml::currentNode() const
{
    if (m_state.reader.depth() <= 1 || m_state.reader.atEnd())
        return nullptr;
    return m_state.reader.nextChild();
}

void ArchiveXml::readString(String& text) { ORVO_XML_OPS.read(text); }
void ArchiveXml::writeString(const String& text) { ORVO_XML_OPS.write(text); }
void ArchiveXml::readWString(std::wstring& text)
{
    String s(text);
    ORVO_XML_OPS.read(s);
    text = s.toStdWString();
}
void ArchiveXml::writeWString(const std::wstring& text) { ORVO_XML_OPS.write(String(text)); }
void ArchiveXml::readUtf8(std::string& text)
{
    String s = FromUtf8(text);
    ORVO_XML_OPS.read(s);
    text = ToUtf8(s);
}
void ArchiveXml::writeUtf8(const std::string& text) { ORVO_XML_OPS.write(FromUtf8(text)); }
void ArchiveXml::writeComment(const String& text) { ORVO_XML_OPS.comment(text); }
bool ArchiveXml::isStructured() const { return true; }
bool ArchiveXml::beginElement(const wchar_t* name) { return ORVO_XML_OPS.beginElement(name); }
void ArchiveXml::endElement() { ORVO_XML_OPS.endElement(); }
bool ArchiveXml::hasElement(const wchar_t* name) { return ORVO_XML_OPS.hasElement(name); }
bool ArchiveXml::beginCData() { return ORVO_XML_OPS.beginCData(); }
void ArchiveXml::endCData() { m_state.cdataOpen = false; }
bool ArchiveXml::beginAttribute(const wchar_t* name) { return ORVO_XML_OPS.beginAttribute(name); }
bool ArchiveXml::inAttribute() const { return !m_state.attribute.empty(); }
void ArchiveXml::endAttribute() { m_state.attribute.clear(); }
bool ArchiveXml::hasAttribute(const wchar_t* name) { return ORVO_XML_OPS.hasAttribute(name); }
RCPtr<ArchiveMemento> ArchiveXml::createMemento() { return RCPtr<ArchiveMemento>(new ArchiveXmlMemento(*this, m_state)); }
bool ArchiveXml::enterFirstChild() { return ORVO_XML_OPS.enterFirstChild(); }
bool ArchiveXml::enterNextChild() { return ORVO_XML_OPS.enterNextChild(); }
String ArchiveXml::currentName() const { return Ops{const_cast<ArchiveXml&>(*this), const_cast<ArchiveXmlState&>(m_state)}.currentName(); }
void ArchiveXml::setNormalizeText(bool normalize)
{
    m_normalizeText = normalize;
    m_state.builder.normalizeText = normalize;
}

ArchiveXmlMemento::ArchiveXmlMemento(const Archive& archive, const ArchiveXmlState& state)
    : ArchiveMemento(archive)
    , m_state(state)
{
}

ArchiveXmlMemento::ArchiveXmlMemento(const ArchiveXmlMemento& other)
    : ArchiveMemento(static_cast<const Archive&>(other))
    , m_state(other.m_state)
{
}

void ArchiveXmlMemento::readString(String& text) { ORVO_XML_OPS.read(text); }
void ArchiveXmlMemento::writeString(const String& text) { ORVO_XML_OPS.write(text); }
void ArchiveXmlMemento::readWString(std::wstring& text)
{
    String s(text);
    ORVO_XML_OPS.read(s);
    text = s.toStdWString();
}
void ArchiveXmlMemento::writeWString(const std::wstring& text) { ORVO_XML_OPS.write(String(text)); }
void ArchiveXmlMemento::readUtf8(std::string& text)
{
    String s = FromUtf8(text);
    ORVO_XML_OPS.read(s);
    text = ToUtf8(s);
}
void ArchiveXmlMemento::writeUtf8(const std::string& text) { ORVO_XML_OPS.write(FromUtf8(text)); }
void ArchiveXmlMemento::writeComment(const String& text) { ORVO_XML_OPS.comment(text); }
bool ArchiveXmlMemento::isStructured() const { return true; }
bool ArchiveXmlMemento::beginElement(const wchar_t* name) { return ORVO_XML_OPS.beginElement(name); }
void ArchiveXmlMemento::endElement() { ORVO_XML_OPS.endElement(); }
bool ArchiveXmlMemento::hasElement(const wchar_t* name) { return ORVO_XML_OPS.hasElement(name); }
bool ArchiveXmlMemento::beginCData() { return ORVO_XML_OPS.beginCData(); }
void ArchiveXmlMemento::endCData() { m_state.cdataOpen = false; }
bool ArchiveXmlMemento::beginAttribute(const wchar_t* name) { return ORVO_XML_OPS.beginAttribute(name); }
bool ArchiveXmlMemento::inAttribute() const { return !m_state.attribute.empty(); }
void ArchiveXmlMemento::endAttribute() { m_state.attribute.clear(); }
bool ArchiveXmlMemento::hasAttribute(const wchar_t* name) { return ORVO_XML_OPS.hasAttribute(name); }
RCPtr<ArchiveMemento> ArchiveXmlMemento::createMemento() { return RCPtr<ArchiveMemento>(); }
bool ArchiveXmlMemento::enterFirstChild() { return ORVO_XML_OPS.enterFirstChild(); }
bool ArchiveXmlMemento::enterNextChild() { return ORVO_XML_OPS.enterNextChild(); }
String ArchiveXmlMemento::currentName() const
{
    return Ops{const_cast<ArchiveXmlMemento&>(*this), const_cast<ArchiveXmlState&>(m_state)}.currentName();
}
void ArchiveXmlMemento::setNormalizeText(bool normalize)
{
    m_normalizeText = normalize;
    m_state.builder.normalizeText = normalize;
}

void ArchiveXmlMemento::copyTo(Archive& target)
{
    const DomElement* e = m_state.currentElement();
    if (!e || (m_state.loading && m_state.reader.atEnd()))
        return;
    for (const auto& a : e->attributes()) {
        target.beginAttribute(a.first.wc_str());
        target.writeString(a.second);
        target.endAttribute();
    }
    e->serializeChildren(target);
}

RCPtr<ArchiveMemento> ArchiveXmlMemento::cloneMemento() const
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlMemento(*this));
}

String ArchiveXmlMemento::toText() const
{
    return documentText(m_state, true, true, 4, true);
}

#undef ORVO_XML_OPS

} // namespace orvo
