#pragma once
// The pull parser of the extended JSON dialect: comments ("#", "//", "/* */"), strings quoted with
// '"', "'" or "`", identifiers as keys and values, optional and trailing commas.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_parsers_sourcefiles.h"

namespace orvo::parsers::lang_jsonx {

enum Symbol : int
{
    Undefined,
    EndInclude,
    Comment,
    IntegerLiteral,
    DoubleLiteral,
    StringLiteral,
    Identifier,
    OPERATOR_MIN,
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Comma,
    Colon,
    OPERATOR_MAX,
    KEYWORD_MIN,
    True,
    False,
    Null,
    KEYWORD_MAX,
    Key,
    LAST
};

const std::string& SymbolName(Symbol symbol);

/// True when text is an identifier of the dialect (ASCII letter, "_" or "$", then also digits, "-", ".").
bool IsIdentifier(std::string_view text);

class Parser
{
public:
    /// Deeper documents are rejected so that recursive users of the tree stay within the stack.
    static constexpr std::size_t MaxDepth = 1000;

    /// Without a reporter every error raises; with one, errors become records and next() returns false.
    explicit Parser(SourceFiles& source, Reporter* reporter = nullptr);

    void start();
    /// Advances to the next structural token; false at the end or after an error.
    bool next();

    // The steps next() combines; each delivers its token and returns true when it fits.
    bool value();
    bool key();
    bool beginObject();
    bool beginArray();
    bool endObject();
    bool endArray();
    /// Raises ExpectedSymbolError (EndObject) unless the current token closes the object.
    void expectEndObject();

    Symbol symbol() const
    {
        return m_tokens[m_current].symbol;
    }
    std::string_view text() const
    {
        return m_tokens[m_current].text;
    }
    std::uint32_t position() const
    {
        return m_tokens[m_current].position;
    }
    const ErrorRecord& lastError() const
    {
        return m_lastError;
    }
    bool stopped() const
    {
        return m_stopped;
    }

    // Error entry points of the reader family.
    void error(const std::string& message);
    void error(std::int32_t code, const std::string& message, const SourceLocation& location);
    void unexpected(Symbol symbol, std::string_view text, const SourceLocation& location);
    void expected(Symbol expected, Symbol found, std::string_view text, const SourceLocation& location);
    void includeError(std::int32_t code, const std::string& path);

private:
    struct Token
    {
        Symbol symbol = Undefined;
        bool end = false;
        std::uint32_t position = 0;
        std::string_view text; ///< into the source or into buffer
        std::string buffer;
    };

    Token& ahead()
    {
        return m_tokens[m_ahead];
    }
    Token& after()
    {
        return m_tokens[m_after];
    }
    void requireStarted() const
    {
        if (!m_started)
            notStarted();
    }
    [[noreturn]] static void notStarted();
    void advance();
    void skipAhead();
    void scanAfter();
    void deliver(Symbol symbol);
    void consumeComma();
    bool valueAllowed() const;
    bool push(bool object);
    bool close(Symbol closing);
    enum class Raise
    {
        ByCode,
        Unexpected,
        Expected
    };
    void raise(ErrorRecord record, Raise how, Symbol expected, Symbol found, const std::string& text);
    bool failHere();
    void failAt(std::uint32_t position, const std::string& message);

    void scan(Token& token);
    void scanOther(Token& token);
    /// EncodeUtf8 that stops the reader before its error escapes.
    void encode(std::uint32_t codePoint, std::string& out);
    void skipSpace();
    void scanString(Token& token, char quote);
    bool scanHex4(std::uint32_t& value);

    SourceFiles& m_source;
    Reporter* m_reporter;
    Token m_tokens[3];
    int m_current = 0;
    int m_ahead = 1;
    int m_after = 2;
    std::vector<std::uint8_t> m_scopes; // 1 object, 0 array
    bool m_started = false;
    bool m_stopped = false;
    bool m_valueDue = false;
    bool m_rootDone = false;
    ErrorRecord m_lastError;
};

} // namespace orvo::parsers::lang_jsonx
