// The readers' source collection on arbitrary files: any byte-order mark or none, includes of
// itself and of a second file down to the depth limit. Every code point read is a character or
// U+FFFD, each include ends once, and positions read map back to a source.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "orvo/orvo_parsers_sourcefiles.h"

namespace {

bool isCharacter(std::int32_t cp)
{
    return cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using orvo::parsers::SourceFiles;
    static const fuzz::ScratchFolder scratch;
    if (size == 0)
        return 0;
    // The first byte says after how many code points an include starts; the rest is split into
    // the main file and the included one at its middle.
    const unsigned includeEvery = 1 + data[0] % 16;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view mainBytes = rest.substr(0, rest.size() / 2);
    const std::string_view partBytes = rest.substr(rest.size() / 2);
    const std::string mainPath = scratch.write("main.src", mainBytes.data(), mainBytes.size()).string();
    scratch.write("part.src", partBytes.data(), partBytes.size());

    // The decoded text is UTF-8 and reads back as characters only.
    const std::string decoded = SourceFiles::Decode(rest);
    SourceFiles text(decoded, "text");
    for (std::int32_t cp; (cp = text.next()) != SourceFiles::EndOfInput;)
        if (!isCharacter(cp))
            std::abort();

    SourceFiles files;
    if (files.open(mainPath) != 0)
        std::abort();
    std::size_t includes = 0, ended = 0, read = 0;
    for (;;) {
        const std::uint32_t position = files.position();
        const std::size_t depth = files.depth();
        const std::int32_t peeked = files.peek();
        const std::int32_t cp = files.next();
        if (cp != peeked)
            std::abort();
        if (cp == SourceFiles::EndOfInput)
            break;
        if (cp == SourceFiles::EndOfInclude && files.depth() < depth) {
            ++ended;
            continue;
        }
        if (!isCharacter(cp) || (read % 61 == 0 && files.location(position).name.empty()))
            std::abort();
        if (++read % includeEvery == 0 && includes < SourceFiles::MaxIncludeDepth + 2) {
            const std::int32_t r = files.include(read % 2 ? "part.src" : "main.src");
            if (r == 0)
                ++includes;
            else if (files.depth() < SourceFiles::MaxIncludeDepth)
                std::abort(); // both files exist: only the depth limit may refuse
        }
    }
    if (ended != includes || files.depth() != 1)
        std::abort();
    return 0;
}
