#include "orvo/orvo_parsers_chartrie.h"

#include <algorithm>
#include <cwctype>

namespace orvo::parsers {

namespace {
template <class Text>
void insertText(CharTrie::Node& root, const Text& text, int symbol)
{
    CharTrie::Node* node = &root;
    for (auto c : text)
    {
        const char32_t ch = static_cast<char32_t>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
        auto it = std::lower_bound(node->children.begin(), node->children.end(), ch,
                                   [](const CharTrie::Node& n, char32_t v) { return n.ch < v; });
        if (it == node->children.end() || it->ch != ch)
        {
            CharTrie::Node fresh;
            fresh.ch = ch;
            it = node->children.insert(it, std::move(fresh));
        }
        node = &*it;
    }
    node->symbol = symbol;
}
} // namespace

void CharTrie::insert(std::u32string_view text, int symbol)
{
    insertText(m_root, text, symbol);
}

void CharTrie::insert(std::string_view ascii, int symbol)
{
    insertText(m_root, ascii, symbol);
}

const CharTrie::Node* CharTrie::find(const Node& node, char32_t ch)
{
    // Children lists are a handful of entries: a linear scan beats a binary search here.
    for (const Node& child : node.children)
    {
        if (child.ch == ch)
            return &child;
        if (child.ch > ch)
            break;
    }
    return nullptr;
}

SymbolNames::SymbolNames(const char* names)
{
    std::string_view text(names);
    while (!text.empty())
    {
        const auto comma = text.find(", ");
        m_names.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 2);
    }
}

const std::string& SymbolNames::name(int symbol) const
{
    static const std::string empty;
    if (symbol < 0 || static_cast<std::size_t>(symbol) >= m_names.size())
        return empty;
    return m_names[static_cast<std::size_t>(symbol)];
}

bool IsZeroWidthSpace(char32_t c)
{
    return c == 0x200B;
}

bool IsSpace(char32_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) || IsZeroWidthSpace(c);
}

bool IsPrintable(char32_t c)
{
    return std::iswprint(static_cast<wint_t>(c));
}

bool IsDecimalDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool IsAlphabetic(char32_t c)
{
    return std::iswalpha(static_cast<wint_t>(c));
}

} // namespace orvo::parsers
