#include "orvo/orvo_xmlreference.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "orvo/orvo_entities.h"

namespace orvo {

namespace {

constexpr std::pair<std::string_view, char> kOwnEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'},
    {"nbsp", ' '}, {"cr", '\r'}, {"lf", '\n'}, {"tab", '\t'},
};
constexpr std::size_t kMaxEntityName = 32;

// The code of a named entity, or -1 when it is not declared anywhere.
std::int32_t entityCode(std::string_view n)
{
    // XML's own five as writers spell them, before the general search
    switch (n.size()) {
    case 2:
        if (n[1] == 't' && (n[0] == 'l' || n[0] == 'g'))
            return n[0] == 'l' ? '<' : '>';
        break;
    case 3:
        if (n == "amp")
            return '&';
        break;
    case 4:
        if (n == "quot")
            return '"';
        if (n == "apos")
            return '\'';
        break;
    default:
        break;
    }
    for (const auto& [name, ch] : kOwnEntities) {
        if (name.size() != n.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k)
            same = (n[k] | 0x20) == name[k];
        if (same)
            return std::uint8_t(ch);
    }
    const auto& table = CodeByEntity();
    const auto it = table.find(std::string(n));
    return it == table.end() ? -1 : std::int32_t(it->second);
}

inline int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

XmlReferenceFault XmlReadReference(const char* p, const char* end, std::uint32_t& code, const char*& after)
{
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        const char* digits = p;
        std::uint32_t v = 0;
        for (; p < end; ++p) {
            const int d = digitValue(*p, hex);
            if (d < 0)
                break;
            v = v * (hex ? 16 : 10) + std::uint32_t(d);
            if (v > 0x10FFFF)
                return XmlReferenceFault::BadCharacter;
        }
        if (p == digits || p >= end || *p != ';')
            return XmlReferenceFault::Malformed;
        if (v == 0 || (v >= 0xD800 && v <= 0xDFFF))
            return XmlReferenceFault::BadCharacter;
        code = v;
        after = p + 1;
        return XmlReferenceFault::None;
    }
    const char* name = p;
    while (p < end && std::size_t(p - name) <= kMaxEntityName &&
           ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')))
        ++p;
    if (p == name || p >= end || *p != ';' || std::size_t(p - name) > kMaxEntityName)
        return XmlReferenceFault::Malformed;
    const std::int32_t c = entityCode({name, std::size_t(p - name)});
    if (c < 0)
        return XmlReferenceFault::Undeclared;
    code = std::uint32_t(c);
    after = p + 1;
    return XmlReferenceFault::None;
}

} // namespace orvo
