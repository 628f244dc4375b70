#pragma once
// Keyword and operator tries, symbol name tables and the character tests of the library's scanners.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::parsers {

class CharTrie
{
public:
    struct Node
    {
        char32_t ch = 0;
        int symbol = 0;
        std::vector<Node> children; ///< sorted by character
    };

    void insert(std::u32string_view text, int symbol);
    void insert(std::string_view ascii, int symbol);

    /// Walks while the next character has a child; returns the symbol of the node reached (0 when it
    /// ends no token) and moves begin past the matched characters.
    template <class It>
    int longestMatch(It& begin, It end) const
    {
        const Node* node = &m_root;
        while (begin != end)
        {
            const Node* child = find(*node, static_cast<char32_t>(*begin));
            if (!child)
                break;
            node = child;
            ++begin;
        }
        return node->symbol;
    }

    /// The symbol only when the walk consumed the whole word, else 0.
    template <class It>
    int wholeWord(It begin, It end) const
    {
        const int symbol = longestMatch(begin, end);
        return begin == end ? symbol : 0;
    }

    /// One step of a walk: the child of node for ch, or nullptr. Start with root().
    static const Node* find(const Node& node, char32_t ch);
    const Node& root() const
    {
        return m_root;
    }

private:
    Node m_root;
};

/// The names of a symbol enumeration, split once from one ", "-separated text.
class SymbolNames
{
public:
    explicit SymbolNames(const char* names);
    /// Empty text for numbers outside the table.
    const std::string& name(int symbol) const;

private:
    std::vector<std::string> m_names;
};

bool IsZeroWidthSpace(char32_t c);
bool IsSpace(char32_t c);
bool IsPrintable(char32_t c);
bool IsDecimalDigit(char32_t c);
bool IsAlphabetic(char32_t c);
inline int DigitValue(char32_t c)
{
    return static_cast<int>(c) - '0';
}

} // namespace orvo::parsers
