#include "orvo/orvo_parsers_text.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::parsers {

SourceView::SourceView(const char* first, const char* last) : m_first(first), m_last(first)
{
    setLast(last);
}

void SourceView::setLast(const char* last)
{
    if (last < m_first)
        throw InternalException(translate(String("SourceView::setLast: invalid range")));
    m_last = last;
}

std::string formatMessage(const SourcePosition& position, const std::string& message)
{
    if (position.line == 0 || position.column == 0)
        return message;
    return position.path + " (" + std::to_string(position.line) + "," + std::to_string(position.column) + "): " + message;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : text) {
        if (IsAsciiSpace(static_cast<unsigned char>(c)))
            continue;
        if (c == ',') {
            items.push_back(item);
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

} // namespace orvo::parsers
