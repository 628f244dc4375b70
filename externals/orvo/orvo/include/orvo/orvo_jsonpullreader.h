#pragma once
// Walks a JSON text event by event, for code that reads a document by hand. The text must end
// with its closing bracket or brace (no closing NUL is fed).

#include <deque>
#include <stdexcept>
#include <string>

#include "orvo/orvo_jsoneventparser.h"

namespace orvo {

/// An expect() that failed: the message, the parser's last result, line and column (both from 0).
class JsonParserException : public std::runtime_error
{
public:
    JsonParserException(const std::string& message, int result, int line, int column)
        : std::runtime_error(message), m_result(result), m_line(line), m_column(column)
    {
    }
    int result() const
    {
        return m_result;
    }
    int line() const
    {
        return m_line;
    }
    int column() const
    {
        return m_column;
    }

private:
    int m_result;
    int m_line;
    int m_column;
};

class JsonPullReader
{
public:
    /// The range must outlive the reader.
    JsonPullReader(const char* begin, const char* end);
    JsonPullReader(const JsonPullReader&) = delete;
    JsonPullReader& operator=(const JsonPullReader&) = delete;

    /// Drops the current event; false at the end of the text or after an error.
    bool next();
    bool accept(JsonEvent event);
    /// accept, or the error "expect: unexpected symbol".
    bool expect(JsonEvent event);
    /// Skips one value, an object or array with all it holds; false when the text breaks off.
    bool skipValue();

    JsonEvent current() const;
    /// The text of the current event (UTF-8); empty when there is none.
    const std::string& text() const;
    JsonValueKind valueKind() const;
    const std::string& lastKey() const
    {
        return m_lastKey;
    }
    const std::string& lastError() const
    {
        return m_lastError;
    }
    bool failed() const
    {
        return m_parser.failed();
    }
    void setRaiseOnError(bool raise)
    {
        m_raise = raise;
    }

private:
    struct Node
    {
        JsonEvent event;
        std::string text;
        JsonValueKind kind;
    };
    static void queueEvent(JsonEvent event, JsonEventParser& parser);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    JsonEventParser m_parser;
    std::deque<Node> m_queue;
    std::string m_lastKey;
    std::string m_lastError;
    int m_lastResult = 0;
    int m_line = 0;
    int m_column = 0;
    bool m_raise = true;
};

} // namespace orvo
