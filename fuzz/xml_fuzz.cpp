// The XML readers on arbitrary bytes: both documents must parse or fail cleanly, and whatever
// the compact document accepted must read its values and write without faults.
#include "orvo/orvo_dom.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_xmldoc.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvo::XmlDoc doc;
    if (doc.parse(text).ok) {
        for (orvo::XmlDoc::NodeId n = 1; n < doc.nodeCount(); ++n) {
            try {
                (void)doc.valueUtf8(n);
            } catch (const orvo::XmlDocException&) {
                // bad entities and bad UTF-8 are reported, never undefined
            }
        }
        orvo::XmlDoc::WriteOptions o;
        o.pretty = size % 2 == 0;
        const std::string out = doc.toUtf8(o);
        orvo::XmlDoc again;
        if (!again.parse(std::string_view(out)).ok)
            __builtin_trap(); // what was read must be written as readable XML
    }
    orvo::TConstMemRefStream in(data, size);
    orvo::Dom dom;
    orvo::XmlFormat format;
    format.throwOnError = false;
    try {
        if (format.read(dom, in).ok)
            (void)format.toString(dom);
    } catch (const orvo::Exception&) {
        // unsupported code pages and encoder failures are reported errors
    }
    return 0;
}
