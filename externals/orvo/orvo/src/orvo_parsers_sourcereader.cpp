#include "orvo/orvo_parsers_sourcereader.h"

namespace orvo::parsers {

SourceReader::SourceReader() : m_files(std::make_shared<SourceFiles>())
{
}

SourceReader::SourceReader(std::shared_ptr<SourceFiles> files)
    : m_files(files ? std::move(files) : std::make_shared<SourceFiles>())
{
    m_characterStart = m_files->cursor();
}

SourceReader::SourceReader(std::string_view text, std::string name) : SourceReader()
{
    pushText(text, std::move(name));
}

void SourceReader::pushText(std::string_view text, std::string name)
{
    m_files->pushText(std::string(text), std::move(name));
    m_characterStart = m_files->cursor();
    m_character = 0;
}

std::int32_t SourceReader::include(const std::string& path)
{
    const std::int32_t code = m_files->include(path);
    if (code == NoError) {
        m_characterStart = m_files->cursor();
    }
    return code;
}

bool SourceReader::isLoaded(const std::string& path) const
{
    return m_files->isLoaded(path);
}

bool SourceReader::advance()
{
    m_characterStart = m_files->cursor();
    const std::int32_t c = m_files->next();
    if (c == SourceFiles::EndOfInput) {
        m_character = 0;
        return false;
    }
    if (c == SourceFiles::EndOfInclude) {
        m_characterStart = m_files->cursor();
        if (m_files->depth() == 1 && m_files->cursor() == m_files->limit()) {
            m_character = 0;
            return false;
        }
        m_character = kEndOfInclude;
        return true;
    }
    m_character = static_cast<std::uint32_t>(c);
    return true;
}

bool SourceReader::atEnd() const
{
    return m_files->cursor() == m_files->limit() && m_character == 0;
}

const SourceFile* SourceReader::file() const
{
    return m_files->fileContaining(m_files->cursor());
}

SourceCursor SourceReader::cursor() const
{
    SourceCursor c;
    c.file = file();
    if (c.file) {
        c.begin = c.file->content.data();
        c.end = m_files->limit();
        c.current = m_files->cursor();
        c.character = m_character;
        c.characterStart = m_characterStart;
    }
    return c;
}

void SourceReader::replaceCharacter(std::uint32_t codePoint)
{
    m_character = codePoint;
    if (m_characterStart)
        m_files->advanceTo(m_characterStart);
}

void SourceReader::skipToEnd()
{
    m_files->advanceTo(m_files->limit());
}

} // namespace orvo::parsers
