#pragma once
// The XML file archive over a Dom: storing builds the tree and writes it once, atomically (a
// temporary file in the target's folder replaces the target); loading parses the whole file
// first. ArchiveXmlMemento is a snapshot at one element that shares the tree.

#include <cstdint>
#include <memory>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_dom.h"

namespace orvo {

/// The position and options shared in kind by the archive and its mementos.
struct ArchiveXmlState
{
    String attribute; ///< the open attribute, empty: none
    RCPtr<Dom> dom;
    DomBuilder builder;
    DomCursor reader;
    int missing = 0;
    bool cdataOpen = false;
    bool pretty = false;
    unsigned indentWidth = 4;
    bool indentWithTabs = true;
    bool loading = false;
    bool escape = true;

    void resetCursors();
    DomElement* currentElement() const;
};

class ArchiveXml : public Archive
{
public:
    /// With Save: the target must be writable now; with Load: the file is parsed at once.
    ArchiveXml(const String& path, std::uint32_t flags);
    /// An in-memory tree for writeToString / readFromString.
    explicit ArchiveXml(std::uint32_t flags);
    ~ArchiveXml() override;

    /// Writes the tree once (storing archives with a file); later calls do nothing.
    void flush();
    void setPretty(bool pretty)
    {
        m_state.pretty = pretty;
    }
    void writeToString(String& out, bool useOptions) const;
    /// A parse failure is not reported; the tree holds what was read.
    void readFromString(const String& text);
    /// The node the next read would take inside the innermost open element, or null.
    DomNode* currentNode() const;
    Dom& dom() const
    {
        return *m_state.dom;
    }

    void readString(String& text) override;
    void writeString(const String& text) override;
    void readWString(std::wstring& text) override;
    void writeWString(const std::wstring& text) override;
    void readUtf8(std::string& text) override;
    void writeUtf8(const std::string& text) override;
    void writeComment(const String& text) override;
    bool isStructured() const override;
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override;
    void endAttribute() override;
    bool hasAttribute(const wchar_t* name) override;
    RCPtr<ArchiveMemento> createMemento() override;
    bool enterFirstChild() override;
    bool enterNextChild() override;
    String currentName() const override;
    void setNormalizeText(bool normalize) override;

    /// Makes the next flush fail after writing the temporary file (tests of the atomic save).
    static void failNextFlushForTesting();

private:
    void readFile();

    ArchiveXmlState m_state;
    String m_targetPath;
    String m_tempPath;
    bool m_tempInUse = false;
    int m_targetFd = -1; // held open for appending until the flush, so an unwritable target fails early
    int m_tempFd = -1;
    bool m_pending = false;
};

class ArchiveXmlMemento : public ArchiveMemento
{
public:
    ArchiveXmlMemento(const Archive& archive, const ArchiveXmlState& state);
    ArchiveXmlMemento(const ArchiveXmlMemento& other);

    void readString(String& text) override;
    void writeString(const String& text) override;
    void readWString(std::wstring& text) override;
    void writeWString(const std::wstring& text) override;
    void readUtf8(std::string& text) override;
    void writeUtf8(const std::string& text) override;
    void writeComment(const String& text) override;
    bool isStructured() const override;
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override;
    void endAttribute() override;
    bool hasAttribute(const wchar_t* name) override;
    RCPtr<ArchiveMemento> createMemento() override;
    bool enterFirstChild() override;
    bool enterNextChild() override;
    String currentName() const override;
    void setNormalizeText(bool normalize) override;
    void copyTo(Archive& target) override;
    RCPtr<ArchiveMemento> cloneMemento() const override;
    String toText() const override;

private:
    ArchiveXmlState m_state;
};

} // namespace orvo
