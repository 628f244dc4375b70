// Downloaded internal logs as any bytes: identification either names a kind with the stream just
// after its header, or refuses the file with BadLogFile.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_processlogexception.h"

namespace fs = std::filesystem;

namespace {
struct Scratch
{
    fs::path file;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "orvo-eculog-fuzz-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            file = pattern;
        }
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!file.empty())
            fs::remove(file, ec);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    if (scratch.file.empty())
        return 0;
    {
        std::ofstream f(scratch.file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        orvocom::EcuLogFile log(orvo::String(scratch.file.string()));
        const std::string header = orvocom::EcuLogFile::headerText(log.kind);
        if (header.empty() || log.stream.position() != header.size() || log.size != std::int64_t(size) || size <= 256)
            std::abort();
    } catch (const orvocom::BadLogFile&) {
    }
    return 0;
}
