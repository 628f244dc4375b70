#pragma once
// A private folder for fuzz targets that must hand their input over as a file: made with mkdtemp
// (in /dev/shm when there is one, as targets write a file per input) and removed with everything
// in it when the object goes. A static one lasts the process and goes at its normal exit.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
        std::string pattern = (base / "orvo-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort(); // nowhere to work: a broken machine, not a finding
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const
    {
        return m_path;
    }

    /// Writes (or replaces) a file in the folder with the given bytes.
    std::filesystem::path write(const std::string& name, const void* data, std::size_t size) const
    {
        const std::filesystem::path file = m_path / name;
        writeTo(file, data, size);
        return file;
    }
    static void writeTo(const std::filesystem::path& file, const void* data, std::size_t size)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::filesystem::path m_path;
};

} // namespace fuzz
