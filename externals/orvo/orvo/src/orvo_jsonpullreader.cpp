#include "orvo/orvo_jsonpullreader.h"

namespace orvo {

namespace {
const std::string noText;
}

JsonPullReader::JsonPullReader(const char* begin, const char* end) : m_begin(begin), m_pos(begin), m_end(end)
{
    m_parser.init();
    m_parser.setCallback(&JsonPullReader::queueEvent, this);
}

void JsonPullReader::queueEvent(JsonEvent event, JsonEventParser& parser)
{
    auto* self = static_cast<JsonPullReader*>(parser.user());
    const bool hasText = event == JsonEvent::Key || event == JsonEvent::Value;
    self->m_queue.push_back(Node{event, hasText ? parser.text() : std::string(),
                                 event == JsonEvent::Value ? parser.valueKind() : JsonValueKind::None});
}

bool JsonPullReader::next()
{
    if (m_parser.failed()) {
        m_queue.clear();
        return false;
    }
    if (!m_queue.empty()) {
        if (m_queue.front().event == JsonEvent::Key)
            m_lastKey = std::move(m_queue.front().text);
        m_queue.pop_front();
        if (!m_queue.empty())
            return true;
    }
    while (m_pos != m_end) {
        m_parser.offset = static_cast<std::size_t>(m_pos - m_begin);
        const char ch = *m_pos++;
        m_parser.line = m_line + 1;
        m_parser.column = m_column;
        m_lastResult = m_parser.feed(ch);
        if (m_lastResult) {
            m_queue.clear();
            return false;
        }
        if (ch == '\n') {
            ++m_line;
            m_column = 0;
        } else if (ch != '\r') {
            ++m_column;
        }
        if (!m_queue.empty())
            return true;
    }
    return false;
}

JsonEvent JsonPullReader::current() const
{
    return m_queue.empty() ? JsonEvent::None : m_queue.front().event;
}

const std::string& JsonPullReader::text() const
{
    return m_queue.empty() ? noText : m_queue.front().text;
}

JsonValueKind JsonPullReader::valueKind() const
{
    return m_queue.empty() ? JsonValueKind::None : m_queue.front().kind;
}

bool JsonPullReader::accept(JsonEvent event)
{
    if (current() != event)
        return false;
    next();
    return true;
}

bool JsonPullReader::expect(JsonEvent event)
{
    if (accept(event))
        return true;
    m_lastError = "expect: unexpected symbol";
    if (m_raise)
        throw JsonParserException(m_lastError, m_lastResult, m_line, m_column);
    return false;
}

bool JsonPullReader::skipValue()
{
    if (accept(JsonEvent::BeginObject)) {
        while (accept(JsonEvent::Key))
            if (!skipValue())
                return false;
        return expect(JsonEvent::EndObject);
    }
    if (accept(JsonEvent::BeginArray)) {
        while (!accept(JsonEvent::EndArray)) {
            // A text that breaks off inside the array must not loop forever.
            if (current() == JsonEvent::None)
                return expect(JsonEvent::EndArray);
            if (!skipValue())
                return false;
        }
        return true;
    }
    return expect(JsonEvent::Value);
}

} // namespace orvo
