#pragma once
// The structured archive over an in-memory XmlDoc: typed values as element or attribute text,
// elements found by name in the order they were written, mementos that share the document, and
// loading from or saving to a file, a String or UTF-8 bytes.

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_xmldoc.h"

namespace orvo {

class ArchiveXmlDoc : public ArchiveMemento
{
public:
    explicit ArchiveXmlDoc(std::uint32_t flags);
    /// Loading parses the file at once; storing writes it (atomically) when the archive ends.
    ArchiveXmlDoc(const String& path, std::uint32_t flags);
    ArchiveXmlDoc(const ArchiveXmlDoc& other);
    ~ArchiveXmlDoc() override;

    void load(const String& text);
    void load(const std::string& utf8);
    void save(std::string& utf8) const;
    void save(String& text) const;
    /// Writes the document to the remembered path (storing archives only).
    void save();
    /// A loading archive over the same document, at its root.
    RCPtr<ArchiveXmlDoc> createReader() const;
    const std::shared_ptr<XmlDoc>& document() const
    {
        return m_doc;
    }
    void setOutputOptions(bool pretty, char indentChar, unsigned indentCount);

    void readString(String& text) override;
    void writeString(const String& text) override;
    void readWString(std::wstring& text) override;
    void writeWString(const std::wstring& text) override;
    void readUtf8(std::string& text) override;
    void writeUtf8(const std::string& text) override;
    void writeComment(const String& text) override;

    void writeValue(bool value) override;
    void writeValue(char value) override;
    void writeValue(signed char value) override;
    void writeValue(unsigned char value) override;
    void writeValue(short value) override;
    void writeValue(unsigned short value) override;
    void writeValue(int value) override;
    void writeValue(unsigned int value) override;
    void writeValue(long long value) override;
    void writeValue(unsigned long long value) override;
    void writeValue(long value) override;
    void writeValue(unsigned long value) override;
    void writeValue(float value) override;
    void writeValue(double value) override;
    void writeValue(long double value) override;
    void readValue(bool& value) override;
    void readValue(char& value) override;
    void readValue(signed char& value) override;
    void readValue(unsigned char& value) override;
    void readValue(short& value) override;
    void readValue(unsigned short& value) override;
    void readValue(int& value) override;
    void readValue(unsigned int& value) override;
    void readValue(long long& value) override;
    void readValue(unsigned long long& value) override;
    void readValue(long& value) override;
    void readValue(unsigned long& value) override;
    void readValue(float& value) override;
    void readValue(double& value) override;
    void readValue(long double& value) override;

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
    bool currentValue(std::string& utf8);
    void storeValue(const std::string& utf8);
    template <class T>
    void readInteger(T& value);
    template <class T>
    void readFloat(T& value);
    [[noreturn]] void corrupted(const XmlParseResult& result) const;
    XmlDoc::WriteOptions options() const;

    std::shared_ptr<XmlDoc> m_doc;
    XmlDocCursor m_cursor;
    XmlDoc::NodeId m_attribute = 0;
    XmlDoc::NodeId m_cdata = 0;
    int m_missing = 0;
    std::string m_value;
    String m_path;
    bool m_pretty = true;
    char m_indentChar = '\t';
    unsigned m_indentCount = 0;
};

} // namespace orvo
