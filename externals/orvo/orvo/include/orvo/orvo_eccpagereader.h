#pragma once
// Raw flash-page files: each page holds data bytes followed by 3 ECC bytes per 256-byte chunk
// (the SmartMedia Hamming code). The reader repairs single-bit errors and hands out the data
// bytes alone as one continuous sequence.

#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvo/orvo_tstream.h"

namespace orvo {

/// Result codes of a chunk or page check.
enum EccResult : int {
    EccOk = 0,
    EccCorrected = 1,   // one data bit flipped back in place
    EccCodeError = 2,   // one bit wrong in the ECC bytes; data unchanged
    EccUncorrectable = 3,
};

void EccCalculate256(const std::uint8_t chunk[256], std::uint8_t ecc[3]);
int EccCorrect256(std::uint8_t chunk[256], const std::uint8_t storedEcc[3]);
/// Checks and repairs every 256-byte chunk; the worst code found (3 above 2 above 1).
int EccCheckPage(std::uint8_t* data, std::uint32_t dataLength, const std::uint8_t* ecc);

class ECCStreamMessage
{
public:
    virtual ~ECCStreamMessage() = default;
    virtual void message(const String& text) = 0;
};

struct ECCPageLayout
{
    std::uint32_t dataBytes = 0;  // a multiple of 256
    std::uint32_t eccBytes = 0;   // 3 per 256 data bytes, or 0 for unchecked pages
    std::uint64_t totalSize = 0;  // 0: the stream's size
};

class ECCPageReader
{
public:
    /// The stream and the receiver are not owned; the receiver may be null. Throws
    /// orvo::Exception for a layout that the page check cannot work on.
    ECCPageReader(TStream& stream, const ECCPageLayout& layout, ECCStreamMessage* receiver);

    /// Data bytes of the whole pages of the file.
    std::uint64_t payloadSize() const;
    /// False when the first page holds data it cannot repair (and on every call after that); a
    /// damaged ECC byte alone is reported and read on. A file that ends inside a page throws
    /// the stream's EReadError.
    bool read(void* destination, std::uint32_t count);
    const String& lastError() const
    {
        return m_lastError;
    }

private:
    bool loadPage();

    TStream* m_stream;
    std::vector<std::uint8_t> m_page;
    std::uint32_t m_position;
    std::uint32_t m_pageIndex = 0;
    std::uint32_t m_pageSize;
    std::uint32_t m_dataBytes;
    std::uint32_t m_eccBytes;
    std::uint64_t m_totalSize;
    ECCStreamMessage* m_receiver;
    String m_lastError;
    bool m_failed = false;
};

} // namespace orvo
