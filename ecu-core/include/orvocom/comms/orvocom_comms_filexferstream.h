#pragma once
// A local file as the source or the sink of a block transfer. The sink also keeps the numbers
// of blocks kept despite a failed check in a side file named after it with ".corrupt".

#include <cstdint>
#include <memory>

#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"

namespace orvo {
class TFileStream;
}

namespace orvocom::comms {

class FileXferInputStream : public XferStream
{
public:
    /// orvo::Exception "Failed to open file: %1" when the file cannot be read.
    explicit FileXferInputStream(const orvo::String& path);
    ~FileXferInputStream() override;

    std::uint64_t size() override { return m_size; }
    void read(SmallBuffer& buffer, std::uint32_t length) override;
    std::uint32_t readPadded(SmallBuffer& buffer, std::uint32_t length, std::uint8_t fill) override;
    void write(const std::uint8_t*, std::uint32_t) override {}
    bool hasMore() override { return m_position != m_size; }
    void close() override;
    void seek(std::uint64_t position) override;
    std::uint64_t position() override { return m_position; }

private:
    std::uint32_t readSome(std::uint8_t* into, std::uint32_t length);

    std::unique_ptr<orvo::TFileStream> m_file;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

class FileXferOutputStream : public XferStream
{
public:
    /// Creates (truncates) the file and removes an old side file; orvo::Exception "Failed to
    /// open file: %1" when it cannot be created.
    explicit FileXferOutputStream(const orvo::String& path);
    ~FileXferOutputStream() override;

    static orvo::String sideFilePath(const orvo::String& path);

    std::uint64_t size() override { return 0; }
    void read(SmallBuffer& buffer, std::uint32_t) override;
    std::uint32_t readPadded(SmallBuffer&, std::uint32_t, std::uint8_t) override { return 0; }
    /// orvo::Exception when the file refuses the bytes.
    void write(const std::uint8_t* data, std::uint32_t length) override;
    bool hasMore() override { return true; }
    void close() override;
    void seek(std::uint64_t position) override;
    std::uint64_t position() override;
    void recordCorruptBlock(std::uint32_t block, std::uint32_t blockSize) override;

private:
    orvo::String m_path;
    std::unique_ptr<orvo::TFileStream> m_file;
    std::unique_ptr<orvo::TFileStream> m_side;
};

} // namespace orvocom::comms
