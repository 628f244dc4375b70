#include "orvo/orvo_jsonwriter.h"

#include <cmath>
#include <stdexcept>

#include "orvo/orvo_jsonnumber.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_parsers_lang_jsonx.h"

namespace orvo {

namespace {
bool isKeyword(std::string_view text)
{
    return text == "true" || text == "false" || text == "null";
}

// A bare key of the first mode must read as a key in both dialects: it starts with a letter or "_",
// never with a digit, and spells no keyword.
bool isPlainKey(std::string_view key)
{
    if (isKeyword(key))
        return false;
    if (key.empty() || (key[0] >= '0' && key[0] <= '9'))
        return false;
    for (char c : key)
    {
        const auto b = static_cast<unsigned char>(c);
        if (!((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_'))
            return false;
    }
    return true;
}
// An identifier that spells a keyword reads back as that keyword, not as the text.
bool isBareIdentifier(std::string_view text)
{
    return !isKeyword(text) && parsers::lang_jsonx::IsIdentifier(text);
}
} // namespace

JsonWriter::JsonWriter(std::string& out, unsigned indent, bool bareKeys, bool identifiers)
    : m_out(out)
    , m_indent(indent)
    , m_bareKeys(bareKeys)
    , m_identifiers(identifiers)
{
}

void JsonWriter::separator(bool lineFollows)
{
    const std::size_t depth = m_written.size() - 1;
    if (m_written[depth])
    {
        if (!(m_identifiers && m_indent != 0))
            m_out.push_back(',');
        else if (!lineFollows)
            m_out.push_back(' '); // without commas, values on one line still need a gap
    }
    m_written[depth] = true;
}

void JsonWriter::indentation()
{
    if (m_indent == 0)
        return;
    m_out.push_back('\n');
    m_out.append((m_written.size() - 1) * m_indent, ' ');
}

void JsonWriter::beginValue(bool lineFollows)
{
    // A value right after its key has had its separator.
    if (m_keyPending)
        m_keyPending = false;
    else
        separator(lineFollows);
}

void JsonWriter::beginObject()
{
    const bool afterKey = m_keyPending;
    beginValue(true);
    if (!afterKey && m_written.size() > 1)
        indentation();
    m_out.push_back('{');
    m_written.push_back(false);
}

void JsonWriter::beginObject(std::string_view key)
{
    putKey(key);
    beginObject();
}

void JsonWriter::beginArray()
{
    const bool afterKey = m_keyPending;
    beginValue(true);
    if (!afterKey && m_written.size() > 1)
        indentation();
    m_out.push_back('[');
    m_written.push_back(false);
}

void JsonWriter::beginArray(std::string_view key)
{
    putKey(key);
    beginArray();
}

void JsonWriter::close(char bracket)
{
    if (m_written.size() <= 1)
        throw std::logic_error("JsonWriter: endArray()/endObject() called too many times");
    m_keyPending = false;
    m_written.pop_back();
    indentation();
    m_out.push_back(bracket);
    if (m_indent != 0 && m_written.size() == 1)
        m_out.push_back('\n');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::putKey(std::string_view key)
{
    if (m_written.size() <= 1)
        throw std::logic_error("JsonWriter::putKey depth == 0");
    separator(true);
    indentation();
    const bool bare = m_identifiers ? isBareIdentifier(key) : m_bareKeys && isPlainKey(key);
    if (bare)
        m_out.append(key);
    else
        writeQuoted(key);
    m_out += ": ";
    m_keyPending = true;
}

void JsonWriter::writeQuoted(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    m_out.push_back('"');
    for (char c : text)
    {
        const auto b = static_cast<unsigned char>(c);
        switch (b)
        {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\t': m_out += "\\t"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        default:
            if (b < 32)
            {
                m_out += "\\u00";
                m_out.push_back(hex[b >> 4]);
                m_out.push_back(hex[b & 15]);
            }
            else
            {
                m_out.push_back(c);
            }
        }
    }
    m_out.push_back('"');
}

void JsonWriter::writeText(std::string_view text)
{
    if (m_identifiers && isBareIdentifier(text))
        m_out.append(text);
    else
        writeQuoted(text);
}

void JsonWriter::putText(std::string_view key, std::string_view text)
{
    if (text.empty())
        return;
    putKey(key);
    putText(text);
}

void JsonWriter::putText(std::string_view key, const String& text)
{
    putText(key, std::string_view(ToUtf8(text)));
}

void JsonWriter::putDouble(std::string_view key, double value)
{
    if (!std::isfinite(value))
        throw JsonInvalidNumber(); // before the key, so the text stays well formed
    putKey(key);
    putDouble(value);
}

void JsonWriter::putInteger(std::string_view key, std::int64_t value)
{
    putKey(key);
    putInteger(value);
}

void JsonWriter::putText(std::string_view text)
{
    beginValue(false);
    writeText(text);
}

void JsonWriter::putDouble(double value)
{
    const std::string text = FormatDouble(value);
    beginValue(false);
    m_out += text;
}

void JsonWriter::putInteger(std::int64_t value)
{
    beginValue(false);
    m_out += std::to_string(value);
}

std::string JsonWriter::FormatDouble(double value)
{
    std::string text;
    if (!AppendJsonDouble(value, text))
        throw JsonInvalidNumber();
    return text;
}

} // namespace orvo
