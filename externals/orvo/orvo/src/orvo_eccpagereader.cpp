#include "orvo/orvo_eccpagereader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

inline int bit(unsigned v, int n)
{
    return (v >> n) & 1;
}

} // namespace

void EccCalculate256(const std::uint8_t chunk[256], std::uint8_t ecc[3])
{
    unsigned x = 0, a = 0, b = 0;
    for (unsigned i = 0; i < 256; ++i) {
        x ^= chunk[i];
        if (std::popcount(unsigned(chunk[i])) & 1) {
            a ^= i;
            b ^= ~i & 0xFF;
        }
    }
    const int cp0 = bit(x, 0) ^ bit(x, 2) ^ bit(x, 4) ^ bit(x, 6);
    const int cp1 = bit(x, 1) ^ bit(x, 3) ^ bit(x, 5) ^ bit(x, 7);
    const int cp2 = bit(x, 0) ^ bit(x, 1) ^ bit(x, 4) ^ bit(x, 5);
    const int cp3 = bit(x, 2) ^ bit(x, 3) ^ bit(x, 6) ^ bit(x, 7);
    const int cp4 = bit(x, 0) ^ bit(x, 1) ^ bit(x, 2) ^ bit(x, 3);
    const int cp5 = bit(x, 4) ^ bit(x, 5) ^ bit(x, 6) ^ bit(x, 7);

    unsigned hi = 0, lo = 0;
    for (int k = 7; k >= 4; --k)
        hi = (hi << 2) | (unsigned(bit(a, k)) << 1) | unsigned(bit(b, k));
    for (int k = 3; k >= 0; --k)
        lo = (lo << 2) | (unsigned(bit(a, k)) << 1) | unsigned(bit(b, k));
    const unsigned cp = (unsigned(cp5) << 7) | (unsigned(cp4) << 6) | (unsigned(cp3) << 5) | (unsigned(cp2) << 4) |
                        (unsigned(cp1) << 3) | (unsigned(cp0) << 2);
    ecc[0] = std::uint8_t(~hi);
    ecc[1] = std::uint8_t(~lo);
    ecc[2] = std::uint8_t(~cp);
}

int EccCorrect256(std::uint8_t chunk[256], const std::uint8_t storedEcc[3])
{
    std::uint8_t calc[3];
    EccCalculate256(chunk, calc);
    const unsigned s0 = storedEcc[0] ^ calc[0];
    const unsigned s1 = storedEcc[1] ^ calc[1];
    const unsigned s2 = storedEcc[2] ^ calc[2];
    if ((s0 | s1 | s2) == 0)
        return EccOk;
    const int bits = std::popcount(s0) + std::popcount(s1) + std::popcount(s2);
    if (bits == 11) {
        const unsigned byteIndex = (unsigned(bit(s0, 7)) << 7) | (unsigned(bit(s0, 5)) << 6) | (unsigned(bit(s0, 3)) << 5) |
                                   (unsigned(bit(s0, 1)) << 4) | (unsigned(bit(s1, 7)) << 3) | (unsigned(bit(s1, 5)) << 2) |
                                   (unsigned(bit(s1, 3)) << 1) | unsigned(bit(s1, 1));
        const unsigned bitIndex = (unsigned(bit(s2, 7)) << 2) | (unsigned(bit(s2, 5)) << 1) | unsigned(bit(s2, 3));
        chunk[byteIndex] ^= std::uint8_t(1u << bitIndex);
        return EccCorrected;
    }
    if (bits == 1)
        return EccCodeError;
    return EccUncorrectable;
}

namespace {

// Every chunk is checked, whatever an earlier one showed: a damaged ECC byte says nothing about
// the chunks after it, and their single-bit errors still deserve repair.
struct PageFindings
{
    bool corrected = false;
    bool codeDamaged = false;
    bool uncorrectable = false;
};

PageFindings checkChunks(std::uint8_t* data, std::uint32_t dataLength, const std::uint8_t* ecc)
{
    PageFindings found;
    for (std::uint32_t k = 0; k * 256 < dataLength; ++k) {
        switch (EccCorrect256(data + 256 * k, ecc + 3 * k)) {
        case EccCorrected:
            found.corrected = true;
            break;
        case EccCodeError:
            found.codeDamaged = true;
            break;
        case EccUncorrectable:
            found.uncorrectable = true;
            break;
        default:
            break;
        }
    }
    return found;
}

} // namespace

int EccCheckPage(std::uint8_t* data, std::uint32_t dataLength, const std::uint8_t* ecc)
{
    const PageFindings found = checkChunks(data, dataLength, ecc);
    if (found.uncorrectable)
        return EccUncorrectable;
    if (found.codeDamaged)
        return EccCodeError;
    return found.corrected ? EccCorrected : EccOk;
}

ECCPageReader::ECCPageReader(TStream& stream, const ECCPageLayout& layout, ECCStreamMessage* receiver)
    : m_stream(&stream),
      m_pageSize(layout.dataBytes + layout.eccBytes),
      m_dataBytes(layout.dataBytes),
      m_eccBytes(layout.eccBytes),
      m_totalSize(layout.totalSize),
      m_receiver(receiver)
{
    // The page check indexes 256-byte chunks and 3 bytes of ECC for each.
    if (m_dataBytes == 0 || m_dataBytes % 256 != 0 || (m_eccBytes != 0 && m_eccBytes < 3 * (m_dataBytes / 256)))
        throw Exception(String(translate(String("Invalid ECC page layout: %0 data bytes, %1 ECC bytes")))
                            .arg(m_dataBytes)
                            .arg(m_eccBytes));
    m_page.resize(m_pageSize);
    m_position = m_pageSize;
}

std::uint64_t ECCPageReader::payloadSize() const
{
    const std::uint64_t total = m_totalSize ? m_totalSize : m_stream->size();
    return total / m_pageSize * m_dataBytes;
}

bool ECCPageReader::loadPage()
{
    m_stream->read(m_page.data(), m_pageSize);
    m_position = 0;
    const PageFindings found =
        m_eccBytes ? checkChunks(m_page.data(), m_dataBytes, m_page.data() + m_dataBytes) : PageFindings();
    auto tell = [this](const char* text) {
        if (m_receiver)
            m_receiver->message(String(translate(String(text))).arg(m_pageIndex));
    };
    if (found.uncorrectable && m_pageIndex == 0) {
        m_lastError = translate(String("Page 0 corrupted."));
        if (m_receiver)
            m_receiver->message(m_lastError);
        m_failed = true;
        return false;
    }
    if (found.corrected)
        tell("Page %0: recovered single bit corruption.");
    if (found.codeDamaged)
        tell("Page %0: ECC bytes damaged, data intact.");
    if (found.uncorrectable)
        tell("Page %0: multiple bits corrupted, continuing.");
    ++m_pageIndex;
    return true;
}

bool ECCPageReader::read(void* destination, std::uint32_t count)
{
    // Bytes of a page that failed must never be handed out later.
    if (m_failed)
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    while (count) {
        if (m_position >= m_dataBytes && !loadPage())
            return false;
        const std::uint32_t n = std::min(count, m_dataBytes - m_position);
        std::memcpy(out, m_page.data() + m_position, n);
        out += n;
        m_position += n;
        count -= n;
    }
    return true;
}

} // namespace orvo
