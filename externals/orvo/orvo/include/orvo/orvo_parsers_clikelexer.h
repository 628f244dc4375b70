#pragma once
// The scanner that the C-like grammars share (the C reader of aspect values and the formula
// language of definitions): white space, comments, literals, words, numbers and operators over a
// SourceFiles stack, with the grammar supplying its tables and symbol numbers.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_parsers_sourcefiles.h"

namespace orvo::parsers {

class CharTrie;

/// Positions (SourceFiles::position) of a token's first and past-the-end code points.
struct TokenRange
{
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

class CLikeLexer
{
public:
    /// What one grammar makes of the shared scanning steps. A symbol of 0 means the grammar has no
    /// such token (no preprocessor lines, no DivAssign, no input variables, no name tables).
    struct Grammar
    {
        const CharTrie* keywords = nullptr;
        const CharTrie* operators = nullptr;
        int endInclude = 0;
        int comment = 0;
        int intLiteral = 0;
        int doubleLiteral = 0;
        int charLiteral = 0; ///< single-quoted literals
        int stringLiteral = 0;
        int identifier = 0;
        int slash = 0;
        int divAssign = 0;
        int preprocessorStart = 0;
        int preprocessorEnd = 0;
        int inputVariable = 0; ///< X, or X followed by decimal digits only
        int nameSymbols[2] = {0, 0};
        bool passOverComments = false;
    };

    CLikeLexer(const CLikeLexer&) = delete;
    CLikeLexer& operator=(const CLikeLexer&) = delete;

    const std::string& text() const
    {
        return m_text;
    }
    const TokenRange& range() const
    {
        return m_range;
    }
    const std::string& previousText() const
    {
        return m_previousText;
    }
    const TokenRange& previousRange() const
    {
        return m_previousRange;
    }
    bool running() const
    {
        return m_running;
    }
    bool throwsOnError() const
    {
        return m_throwOnError;
    }
    const ErrorRecord& lastError() const
    {
        return m_lastError;
    }
    SourceLocation location(std::uint32_t position) const
    {
        return m_source.location(position);
    }
    SourceFiles& source()
    {
        return m_source;
    }

    /// Keeps the record as the last error, stops the reader, unwinds included sources and hands
    /// the record to the reporter when there is one.
    void report(const ErrorRecord& record);

protected:
    /// Reads the first token at once unless the input is exhausted.
    CLikeLexer(SourceFiles& source, Reporter* reporter, const Grammar& grammar);
    ~CLikeLexer() = default;

    /// The current token becomes the previous one and the next is read; false when the reader has
    /// stopped or the input is exhausted (the current symbol is then 0).
    bool step();
    void addName(int table, const std::string& name);

    int currentSymbol() const
    {
        return m_symbol;
    }
    int previousSymbolNumber() const
    {
        return m_previousSymbol;
    }
    Reporter* reporter() const
    {
        return m_reporter;
    }

private:
    static constexpr int NoToken = -1;

    bool start();
    bool scan();
    int scanOne();
    int scanDirective(bool& produced);
    int readDivideOrComment();
    void scanComment(bool line);
    void scanLiteral(std::int32_t quote);
    int scanWord();
    int scanNumber();
    int scanOperator();
    void take(std::int32_t c);
    bool atEndOfSource() const;
    bool atEnd(std::int32_t c) const;

    SourceFiles& m_source;
    Reporter* m_reporter;
    const Grammar& m_grammar;
    int m_symbol = 0;
    TokenRange m_range;
    std::string m_text;
    int m_previousSymbol = 0;
    TokenRange m_previousRange;
    std::string m_previousText;
    bool m_running = true;
    bool m_throwOnError;
    bool m_started = false;
    bool m_inDirective = false;
    std::unordered_set<std::string> m_names[2];
    ErrorRecord m_lastError;
};

} // namespace orvo::parsers
