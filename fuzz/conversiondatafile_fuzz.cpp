// Value texts and conversion tables read from the values a data-file node holds: the input
// fills a node's values and point items (any size, any bytes, any of the ids the readers use);
// each reader either refuses or reads, every lookup answers, and what was read writes to a new
// node that reads back to the same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "corvane5/cv5.h"
#include "orvocom/orvocom_functionstring.h"
#include "orvocom/orvocom_functiontable.h"

namespace {

constexpr std::uint16_t PointsTid = 108;
// Every id either reader looks at, and one neither does.
constexpr std::uint16_t Vids[] = {1025, 1026, 1027, 1031, 6056, 13502, 6111, 1009, 4242};

bool sameBits(const orvocom::Var& a, const orvocom::Var& b)
{
    return a.type == b.type && a.payload == b.payload;
}

struct Session
{
    Session() : s(CV5_newSession()) {}
    ~Session() { CV5_remRefCount(s); }
    CV5_Session* s;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    Session session;
    CV5_Item* root = CV5_getRoot(session.s);
    if (!root)
        std::abort();
    const std::uint16_t points = data[0] % 9;
    if (points)
        CV5_appendItems(root, PointsTid, points);
    // Records: target (0 the node, else point n - 1), id, length, bytes.
    std::size_t at = 1;
    while (at + 3 <= size) {
        const std::uint8_t target = data[at] % (points + 1);
        const std::uint16_t vid = Vids[data[at + 1] % std::size(Vids)];
        const std::size_t length = std::min<std::size_t>(data[at + 2] % 17, size - at - 3);
        CV5_Item* item = target == 0 ? root : CV5_getItem(root, PointsTid, target - 1);
        if (item && length)
            CV5_setValue(item, vid, data + at + 3, std::uint32_t(length));
        at += 3 + length;
    }

    try {
        orvocom::FunctionString texts;
        const bool hasTexts = texts.readDataFile(root);
        if (hasTexts != (points != 0))
            std::abort();
        for (const bool ranged : {false, true}) {
            texts.ranged = ranged;
            for (double v : {-1e300, -1.0, 0.0, 0.5, 1.0, 255.0, 65535.0, 1e300})
                (void)texts.lookupText(orvocom::Var::fromDouble(v));
        }
        orvocom::FunctionTable table;
        if (table.readDataFile(root) != (points != 0))
            std::abort();
        for (double v : {-1e300, -1.0, 0.0, 0.5, 1.0, 255.0, 1e300}) {
            (void)table.rawToReal(orvocom::Var::fromDouble(v));
            (void)table.realToRaw(orvocom::Var::fromDouble(v));
        }
        if (!hasTexts)
            return 0;

        Session copy;
        CV5_Item* out = CV5_getRoot(copy.s);
        texts.writeDataFile(out);
        orvocom::FunctionString textsBack;
        textsBack.readDataFile(out);
        if (textsBack.entries().size() != texts.entries().size() || textsBack.defaultText != texts.defaultText)
            std::abort();
        for (std::size_t i = 0; i < texts.entries().size(); ++i)
            if (textsBack.entries()[i].text != texts.entries()[i].text)
                std::abort();

        Session tableCopy;
        CV5_Item* tableOut = CV5_getRoot(tableCopy.s);
        table.writeDataFile(tableOut);
        orvocom::FunctionTable tableBack;
        tableBack.readDataFile(tableOut);
        if (tableBack.entries.size() != table.entries.size())
            std::abort();
        for (std::size_t i = 0; i < table.entries.size(); ++i)
            if (!sameBits(tableBack.entries[i].raw, table.entries[i].raw))
                std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
