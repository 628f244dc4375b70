#include "orvo/orvo_lzmastream.h"

#include <cstring>

#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

const char* codeText(int code)
{
    switch (code) {
    case 0: return "Operation completed successfully";
    case 1: return "End of stream was reached";
    case 2: return "Input stream has no integrity check";
    case 3: return "Cannot calculate the integrity check";
    case 4: return "Integrity check type is now available";
    case 5: return "Cannot allocate memory";
    case 6: return "Memory usage limit was reached";
    case 7: return "File format not recognized";
    case 8: return "Invalid or unsupported options";
    case 9: return "Data is corrupt";
    case 10: return "No progress is possible (buffer error)";
    case 11: return "Programming error";
    default: return "Unknown Error";
    }
}

} // namespace

LzmaException::LzmaException(int c)
    : Exception(String(translate(String("LZMA Error: %0"))).arg(translate(String(codeText(c))))), code(c)
{
}

LzmaStream::LzmaStream()
{
    std::memset(&m_stream, 0, sizeof m_stream);
}

LzmaStream::~LzmaStream()
{
    end();
}

void LzmaStream::initEncoder(std::uint32_t preset)
{
    end();
    std::memset(&m_stream, 0, sizeof m_stream);
    const lzma_ret r = lzma_easy_encoder(&m_stream, preset, LZMA_CHECK_CRC64);
    if (r != LZMA_OK)
        throw LzmaException(int(r));
    m_active = true;
}

void LzmaStream::initDecoder()
{
    end();
    std::memset(&m_stream, 0, sizeof m_stream);
    const lzma_ret r = lzma_stream_decoder(&m_stream, UINT64_MAX, LZMA_CONCATENATED);
    if (r != LZMA_OK) {
        lzma_end(&m_stream);
        throw LzmaException(int(r));
    }
    m_active = true;
}

void LzmaStream::end()
{
    if (m_active) {
        lzma_end(&m_stream);
        m_active = false;
    }
    std::memset(&m_stream, 0, sizeof m_stream);
}

} // namespace orvo
