// Feeds arbitrary bytes to the description parser: with the throwing and with a collecting
// reporter, with the A2ML option off and on, then writes the tree back. Only A2L errors may leave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_file.h"

namespace {

class Collecting final : public A2L::Reporter {
public:
    void report(const A2L::Message& message) override { errors += A2L::isError(message.code) ? 1 : 0; }
    int errors = 0;
};

// A folder that does not exist, so that relative includes find nothing.
const std::string kName = "/nonexistent-a2l-fuzz/input.a2l";

void run(const char* data, std::size_t size, bool a2ml, bool collect)
{
    A2L::File file;
    file.setA2mlOption(a2ml);
    Collecting reporter;
    if (collect)
        file.setReporter(&reporter);
    int result = 0;
    try {
        result = file.parseBuffer(kName, data, size);
    } catch (const A2L::Error&) {
        return;
    }
    try {
        const std::string once = file.writeText();
        const std::string twice = file.writeText();
        // A tree read without errors matches its text: writing it again changes nothing.
        if (!A2L::isError(result) && reporter.errors == 0 && once != twice)
            __builtin_trap();
    } catch (const A2L::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    run(text, size, false, false);
    run(text, size, false, true);
    run(text, size, true, true);
    return 0;
}
