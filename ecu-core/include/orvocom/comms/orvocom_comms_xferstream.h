#pragma once
// The byte source or sink of a block transfer: a file, a calibration's regions or memory. The
// transfer handlers pull blocks from it or push received blocks into it.

#include <cstdint>
#include <memory>
#include <vector>

namespace orvo {
class TDynamicMemStream;
}

namespace orvocom {
class SmallBuffer;
}

namespace orvocom::comms {

class XferStream
{
public:
    XferStream() = default;
    XferStream(const XferStream&) = delete;
    XferStream& operator=(const XferStream&) = delete;
    virtual ~XferStream();

    /// Bytes a source holds; 0 for a sink.
    virtual std::uint64_t size() = 0;
    /// Up to `length` bytes; the buffer is cut to what was read.
    virtual void read(SmallBuffer& buffer, std::uint32_t length) = 0;
    /// Fills the whole `length`-byte buffer, the part past the data with `fill`; the count read.
    virtual std::uint32_t readPadded(SmallBuffer& buffer, std::uint32_t length, std::uint8_t fill) = 0;
    virtual void write(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual bool hasMore() = 0;
    virtual void close() = 0;
    virtual void seek(std::uint64_t position) = 0;
    virtual std::uint64_t position() = 0;
    /// A block kept although its check failed.
    virtual void recordCorruptBlock(std::uint32_t block, std::uint32_t blockSize);
};

/// A download target in memory.
class MemoryXferStream : public XferStream
{
public:
    MemoryXferStream();
    ~MemoryXferStream() override;

    std::uint64_t size() override { return 0; }
    void read(SmallBuffer& buffer, std::uint32_t length) override;
    std::uint32_t readPadded(SmallBuffer&, std::uint32_t, std::uint8_t) override { return 0; }
    void write(const std::uint8_t* data, std::uint32_t length) override;
    bool hasMore() override { return true; }
    void close() override {}
    void seek(std::uint64_t position) override;
    std::uint64_t position() override;

    const std::vector<std::uint8_t>& bytes() const;

private:
    std::unique_ptr<orvo::TDynamicMemStream> m_memory;
};

} // namespace orvocom::comms
