#pragma once

#include <cstddef>
#include <string>

#include "a2l/a2l_arena.h"
#include "a2l/a2l_keywords.h"
#include "a2l/a2l_object.h"
#include "a2l/a2l_token.h"

namespace A2L {

/// The root of a parsed description: its top-level keywords and the token list they point into.
class File final : public Node {
public:
    static constexpr std::uint16_t kKind = A2L::Kind::File;
    /// Blocks nested deeper than this are refused by the first pass.
    static constexpr int MAX_BLOCK_DEPTH = 64;

    File();
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// Result: 0 or a warning code on success; with the default reporter errors throw.
    int parseFile(const std::string& name);
    int parseBuffer(const std::string& name, const char* bytes, std::size_t size);
    void setReporter(Reporter* reporter) { m_tokens.setReporter(reporter); }
    bool a2mlOption() const { return m_tokens.a2mlOption(); }
    void setA2mlOption(bool on) { m_tokens.setA2mlOption(on); }

private:
    Arena m_arena; // destroyed after the tree below, which lives in it

public:
    Ptr<A2L::ASAP2_VERSION> ASAP2_VERSION;
    Ptr<A2L::A2ML_VERSION> A2ML_VERSION;
    Ptr<A2L::PROJECT> PROJECT;

    TokenList& tokens() { return m_tokens; }
    const TokenList& tokens() const { return m_tokens; }

    Object* child(std::uint32_t index) override;
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

    /// Writes the tree back into the token list (kept tokens stay, new objects insert theirs)
    /// and returns the text of the main source as it now reads. Included texts stay as they are.
    std::string writeText(const std::string& indentUnit = "  ");

private:
    int parse();

    TokenList m_tokens;
};

/// The text a token list stands for: source bytes where they are unchanged, written forms of new
/// and changed tokens; tokens read from included files are left out.
std::string renderTokens(const TokenList& tokens);

} // namespace A2L
