// The archive reading arbitrary bytes, once as a binary and once as a text archive: every load
// ends in values or an archive/conversion error; a value that loads stores and loads back equal.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"

namespace {

struct Record
{
    bool b = false;
    char c = 0;
    unsigned char uc = 0;
    short s = 0;
    int i = 0;
    unsigned int ui = 0;
    long long ll = 0;
    long l = 0;
    float f = 0;
    double d = 0;
    orvo::String text;
    std::wstring wide;
    std::string utf8;
    std::vector<int> list;
    std::map<orvo::String, std::vector<std::string>> map;

    void serialize(orvo::Archive& ar)
    {
        ar.serialize(b);
        ar.serialize(c);
        ar.serialize(uc);
        ar.serialize(s);
        ar.serialize(i);
        ar.serialize(ui);
        ar.serialize(ll);
        ar.serialize(l);
        ar.serialize(f);
        ar.serialize(d);
        ar.serialize(text);
        ar.serialize(wide);
        ar.serialize(utf8);
        orvo::serializeValue(ar, list);
        orvo::serializeValue(ar, map);
    }
};

void readAs(const std::string& bytes, std::uint32_t mode)
{
    Record r;
    try {
        std::istringstream in(bytes);
        orvo::Archive ar(in, orvo::Archive::Load | mode);
        r.serialize(ar);
    } catch (const orvo::Exception&) {
        return;
    }
    // Whatever loaded must survive a store and a load unchanged.
    std::ostringstream out;
    orvo::Archive w(out, orvo::Archive::Save | mode);
    r.serialize(w);
    std::istringstream in(out.str());
    orvo::Archive ar(in, orvo::Archive::Load | mode);
    Record again;
    again.serialize(ar);
    if (again.i != r.i || again.ll != r.ll || again.l != r.l || again.text != r.text || again.list != r.list ||
        again.map != r.map || again.utf8 != r.utf8)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readAs(bytes, 0);
    readAs(bytes, orvo::Archive::Text);
    std::istringstream in(bytes);
    try {
        orvo::Archive::detectByteOrderMark(in);
    } catch (const orvo::Exception&) {
        std::abort();
    }
    return 0;
}
