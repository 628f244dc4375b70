#include "orvo/orvo_archive.h"

#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_tstream.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace orvo {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

template <class T>
struct Stored
{
    using type = T;
};
// long is 64-bit here; storing it in 4 bytes would cut values, so it travels as 64-bit.
template <>
struct Stored<long>
{
    using type = long long;
};
template <>
struct Stored<unsigned long>
{
    using type = unsigned long long;
};
template <>
struct Stored<long double>
{
    using type = double;
};

template <class T>
void toLittleEndian(T value, unsigned char* out)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(out, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(out, out + sizeof(T));
}

template <class T>
T fromLittleEndian(const unsigned char* in)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, in, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Shortest text that reads back to the same value ("0.1", "2", "1e-20").
template <class F>
String floatText(F value)
{
    if (std::isnan(value))
        return String(L"nan");
    if (std::isinf(value))
        return String(value < 0 ? L"-inf" : L"inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return String(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

template <class F>
F textFloat(const String& text)
{
    if (text.empty())
        return F{};
    const String lower = ToLower(Trim(text));
    if (lower == L"nan")
        return std::numeric_limits<F>::quiet_NaN();
    if (lower == L"inf")
        return std::numeric_limits<F>::infinity();
    if (lower == L"-inf")
        return -std::numeric_limits<F>::infinity();
    if constexpr (std::is_same_v<F, float>)
        return StringToFloat(text);
    else
        return StringToDouble(text);
}

String typeLabel(const char* name)
{
    return String(name);
}

template <class T>
T textInteger(const String& text, const char* typeName)
{
    if (text.empty())
        return T{};
    if constexpr (std::is_signed_v<T>) {
        const std::int64_t v = StringToInt64(text, nullptr, -1);
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            throw BadStringConversion(String("Converting: \"%1\" to type: %2").arg(text).arg(typeLabel(typeName)));
        return static_cast<T>(v);
    } else {
        const std::uint64_t v = StringToUInt64(text, nullptr, -1);
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw BadStringConversion(String("Converting: \"%1\" to type: %2").arg(text).arg(typeLabel(typeName)));
        return static_cast<T>(v);
    }
}

template <class T>
constexpr const char* nameOf()
{
    if constexpr (std::is_same_v<T, signed char>)
        return "signed char";
    else if constexpr (std::is_same_v<T, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<T, short>)
        return "short";
    else if constexpr (std::is_same_v<T, unsigned short>)
        return "unsigned short";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, long long>)
        return "long long";
    else
        return "unsigned long long";
}

std::string utf8WithNuls(const String& text);
String wideWithNuls(const std::string& text);

std::vector<std::uint8_t> encodeText(const String& text, unsigned codePage)
{
    std::vector<std::uint8_t> bytes;
    if (codePage == CP_Utf16 || codePage == 1201) {
        const std::u16string units = ToUtf16(text);
        bytes.reserve(units.size() * 2);
        for (char16_t u : units) {
            const auto lo = static_cast<std::uint8_t>(u & 0xFF);
            const auto hi = static_cast<std::uint8_t>(u >> 8);
            if (codePage == CP_Utf16) {
                bytes.push_back(lo);
                bytes.push_back(hi);
            } else {
                bytes.push_back(hi);
                bytes.push_back(lo);
            }
        }
        return bytes;
    }
    if (codePage == CP_Utf8) {
        const std::string s = utf8WithNuls(text);
        bytes.assign(s.begin(), s.end());
        return bytes;
    }
    const std::string s = MultiByteFromWide(codePage, text.wc_str(), text.length());
    bytes.assign(s.begin(), s.end());
    return bytes;
}

struct Mark
{
    unsigned char bytes[4];
    std::size_t length;
    unsigned codePage;
};

constexpr Mark kMarks[] = {
    {{0xEF, 0xBB, 0xBF, 0}, 3, CP_Utf8},     {{0xFF, 0xFE, 0, 0}, 2, CP_Utf16},
    {{0xFE, 0xFF, 0, 0}, 2, 1201},           {{0xFF, 0xFE, 0x00, 0x00}, 4, 12000},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, 12001},
};

// Matches the marks against bytes handed in one by one; `next` returns -1 at the end of data.
template <class Next>
const Mark* matchMark(Next next)
{
    bool failed[std::size(kMarks)] = {};
    const Mark* best = nullptr;
    for (std::size_t i = 0;; ++i) {
        bool open = false;
        for (std::size_t m = 0; m < std::size(kMarks); ++m)
            if (!failed[m] && i < kMarks[m].length)
                open = true;
        if (!open)
            break;
        const int byte = next();
        if (byte < 0)
            break;
        for (std::size_t m = 0; m < std::size(kMarks); ++m) {
            if (failed[m] || i >= kMarks[m].length)
                continue;
            if (kMarks[m].bytes[i] != byte)
                failed[m] = true;
            else if (i + 1 == kMarks[m].length && (!best || kMarks[m].length > best->length))
                best = &kMarks[m];
        }
    }
    return best;
}

// The library's UTF-8 conversions stop at a NUL; convert around embedded ones so no text is lost.
std::string utf8WithNuls(const String& text)
{
    if (text.find(wchar_t(0)) == String::npos)
        return ToUtf8(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(wchar_t(0), start), text.length());
        out += ToUtf8(text.mid(start, end - start));
        if (end == text.length())
            return out;
        out.push_back('\0');
        start = end + 1;
    }
}

String wideWithNuls(const std::string& text)
{
    if (text.find('\0') == std::string::npos)
        return FromUtf8(text);
    String out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        out += FromUtf8(text.substr(start, end - start));
        if (end == text.size())
            return out;
        out += wchar_t(0);
        start = end + 1;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

ArchiveReadFailException::ArchiveReadFailException()
    : ArchiveException(String("Unexpected end of file or read failure"))
{
}

ArchiveWriteFailException::ArchiveWriteFailException() : ArchiveException(String("Failed writing to file")) {}

ArchivePointerNotFoundException::ArchivePointerNotFoundException(std::uint32_t id)
    : ArchiveException(String("Pointer with id %0 not found.").arg(id))
{
}

ArchiveExceptionDuplicatePtr::ArchiveExceptionDuplicatePtr(std::uint32_t id)
    : ArchiveException(String("Duplicate pointer with id %0.").arg(id))
{
}

ArchiveExceptionIncompatiblePtr::ArchiveExceptionIncompatiblePtr(std::uint32_t id)
    : ArchiveException(String("Incompatible pointer with id %0.").arg(id))
{
}

ArchiveTrackedType::~ArchiveTrackedType() = default;

// ---------------------------------------------------------------------------------------------

Archive::Archive(std::uint32_t mode, std::int32_t stringForm)
    : m_flags(mode), m_loading((mode & Load) != 0), m_binary((mode & Text) == 0), m_stringForm(stringForm),
      m_errorSignal(std::make_shared<Signal<String>>())
{
}

Archive::Archive(std::istream& in, std::uint32_t mode) : Archive(mode)
{
    m_in = &in;
}

Archive::Archive(std::ostream& out, std::uint32_t mode) : Archive(mode)
{
    m_out = &out;
}

Archive::Archive(const Archive& other)
    : m_flags(other.m_flags), m_loading(other.m_loading), m_binary(other.m_binary), m_codePage(other.m_codePage),
      m_out(other.m_ownedStream ? nullptr : other.m_out), m_in(other.m_ownedStream ? nullptr : other.m_in),
      m_stringForm(other.m_stringForm), m_wide(other.m_wide), m_errorSignal(other.m_errorSignal),
      m_filePath(other.m_filePath), m_trackedIds(other.m_trackedIds), m_trackedObjects(other.m_trackedObjects),
      m_lastId(other.m_lastId), m_normalizeText(other.m_normalizeText), m_version(other.m_version)
{
}

Archive::~Archive() = default;

void Archive::readRaw(void* buffer, std::size_t length)
{
    if (length == 0)
        return;
    std::istream& in = inputStream();
    in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(length));
    if (static_cast<std::size_t>(in.gcount()) != length)
        throw ArchiveReadFailException();
}

void Archive::writeRaw(const void* buffer, std::size_t length)
{
    if (length == 0)
        return;
    std::ostream& out = outputStream();
    out.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(length));
    if (!out)
        throw ArchiveWriteFailException();
}

void Archive::readString(String& text)
{
    text.clear();
    unsigned char head[4];
    readRaw(head, 4);
    const auto length = fromLittleEndian<std::uint32_t>(head);
    if (length > MaxStringLength)
        throw ArchiveCorruptedException(String("Archive appears to be corrupted"));
    std::size_t bytes = length;
    bool wide = false;
    if (m_stringForm == 0) {
        std::uint8_t flag = 0;
        readRaw(&flag, 1);
        wide = flag != 0;
        if (wide)
            bytes *= 2;
    }
    // Grow with the data that actually arrives, so a forged length cannot force a large allocation.
    m_buffer.clear();
    while (m_buffer.size() < bytes) {
        const std::size_t chunk = std::min(kReadChunk, bytes - m_buffer.size());
        const std::size_t at = m_buffer.size();
        m_buffer.resize(at + chunk);
        readRaw(m_buffer.data() + at, chunk);
    }
    if (length == 0)
        return;
    if (m_stringForm != 0) {
        text = decodeText(m_buffer, m_codePage);
        return;
    }
    if (wide) {
        m_units.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            m_units[i] = static_cast<char16_t>(m_buffer[2 * i] | (m_buffer[2 * i + 1] << 8));
        text = FromUtf16(m_units.data(), m_units.size());
    } else {
        text = String(FromAnsi(reinterpret_cast<const char*>(m_buffer.data()), m_buffer.size()));
    }
}

void Archive::writeString(const String& text)
{
    unsigned char head[4];
    if (m_stringForm != 0) {
        const std::vector<std::uint8_t> bytes = encodeText(text, m_codePage);
        toLittleEndian(static_cast<std::uint32_t>(bytes.size()), head);
        writeRaw(head, 4);
        writeRaw(bytes.data(), bytes.size());
        return;
    }
    if (m_wide) {
        m_units = ToUtf16(text);
        toLittleEndian(static_cast<std::uint32_t>(m_units.size()), head);
        writeRaw(head, 4);
        writeRaw(&m_wide, 1);
        m_buffer.resize(m_units.size() * 2);
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            m_buffer[2 * i] = static_cast<std::uint8_t>(m_units[i] & 0xFF);
            m_buffer[2 * i + 1] = static_cast<std::uint8_t>(m_units[i] >> 8);
        }
        writeRaw(m_buffer.data(), m_buffer.size());
    } else {
        m_narrow = ToAnsi(text);
        toLittleEndian(static_cast<std::uint32_t>(m_narrow.size()), head);
        writeRaw(head, 4);
        writeRaw(&m_wide, 1);
        writeRaw(m_narrow.data(), m_narrow.size());
    }
}

void Archive::readWString(std::wstring& text)
{
    readString(m_text);
    text = m_text.toStdWString();
}

void Archive::writeWString(const std::wstring& text)
{
    writeString(String(text));
}

void Archive::readUtf8(std::string& text)
{
    readString(m_text);
    text = utf8WithNuls(m_text);
}

void Archive::writeUtf8(const std::string& text)
{
    writeString(wideWithNuls(text));
}

void Archive::writeComment(const String&) {}

// ---------------------------------------------------------------------------------------------
// Typed values

template <class T>
void Archive::storeValue(T value)
{
    using S = typename Stored<T>::type;
    if constexpr (!std::is_same_v<S, T>) {
        storeValue(static_cast<S>(value));
    } else if (m_binary) {
        unsigned char bytes[sizeof(T)];
        if constexpr (std::is_same_v<T, bool>)
            bytes[0] = value ? 1 : 0;
        else
            toLittleEndian(value, bytes);
        writeRaw(bytes, sizeof(T));
    } else {
        if constexpr (std::is_same_v<T, bool>)
            m_text = value ? L"1" : L"0";
        else if constexpr (std::is_same_v<T, char>)
            m_text = String(1, static_cast<wchar_t>(static_cast<unsigned char>(value)));
        else if constexpr (std::is_floating_point_v<T>)
            m_text = floatText(value);
        else if constexpr (std::is_signed_v<T>)
            m_text = String(std::to_wstring(static_cast<long long>(value)));
        else
            m_text = String(std::to_wstring(static_cast<unsigned long long>(value)));
        writeString(m_text);
    }
}

template <class T>
void Archive::loadValue(T& value)
{
    using S = typename Stored<T>::type;
    if constexpr (!std::is_same_v<S, T>) {
        S stored{};
        loadValue(stored);
        value = static_cast<T>(stored);
    } else if (m_binary) {
        unsigned char bytes[sizeof(T)];
        readRaw(bytes, sizeof(T));
        if constexpr (std::is_same_v<T, bool>)
            value = bytes[0] != 0;
        else
            value = fromLittleEndian<T>(bytes);
    } else {
        readString(m_text);
        if constexpr (std::is_same_v<T, bool>)
            value = StringToBool(m_text);
        else if constexpr (std::is_same_v<T, char>)
            value = m_text.empty() ? '\0' : static_cast<char>(static_cast<wchar_t>(m_text[0]));
        else if constexpr (std::is_floating_point_v<T>)
            value = textFloat<T>(m_text);
        else
            value = textInteger<T>(m_text, nameOf<T>());
    }
}

template <class T>
void Archive::moveValue(T& value)
{
    if (isTyped()) {
        if (m_loading)
            readValue(value);
        else
            writeValue(value);
    } else if (m_loading) {
        loadValue(value);
    } else {
        storeValue(value);
    }
}

#define ORVO_ARCHIVE_VALUE(T)                                                                                          \
    void Archive::writeValue(T value)                                                                                  \
    {                                                                                                                  \
        storeValue(value);                                                                                             \
    }                                                                                                                  \
    void Archive::readValue(T& value)                                                                                  \
    {                                                                                                                  \
        loadValue(value);                                                                                              \
    }                                                                                                                  \
    void Archive::serialize(T& value)                                                                                  \
    {                                                                                                                  \
        moveValue(value);                                                                                              \
    }

ORVO_ARCHIVE_VALUE(bool)
ORVO_ARCHIVE_VALUE(char)
ORVO_ARCHIVE_VALUE(signed char)
ORVO_ARCHIVE_VALUE(unsigned char)
ORVO_ARCHIVE_VALUE(short)
ORVO_ARCHIVE_VALUE(unsigned short)
ORVO_ARCHIVE_VALUE(int)
ORVO_ARCHIVE_VALUE(unsigned int)
ORVO_ARCHIVE_VALUE(long long)
ORVO_ARCHIVE_VALUE(unsigned long long)
ORVO_ARCHIVE_VALUE(long)
ORVO_ARCHIVE_VALUE(unsigned long)
ORVO_ARCHIVE_VALUE(float)
ORVO_ARCHIVE_VALUE(double)
ORVO_ARCHIVE_VALUE(long double)

#undef ORVO_ARCHIVE_VALUE

void Archive::serialize(String& value)
{
    if (m_loading)
        readString(value);
    else
        writeString(value);
}

void Archive::serialize(std::wstring& value)
{
    if (m_loading)
        readWString(value);
    else
        writeWString(value);
}

void Archive::serialize(std::string& value)
{
    if (m_loading)
        readUtf8(value);
    else
        writeUtf8(value);
}

// ---------------------------------------------------------------------------------------------
// Structure: the base class has none.

bool Archive::serializeInt64Attribute(Archive& ar, const String& name, std::int64_t& value)
{
    ArchiveAttributeScope scope(ar, name);
    if (!scope.exists())
        return false;
    long long v = value;
    if (ar.isBinary()) {
        unsigned char bytes[8];
        if (ar.isLoading()) {
            ar.readRaw(bytes, 8);
            v = fromLittleEndian<long long>(bytes);
        } else {
            toLittleEndian(v, bytes);
            ar.writeRaw(bytes, 8);
        }
    } else if (ar.isTyped()) {
        if (ar.isLoading())
            ar.readValue(v);
        else
            ar.writeValue(v);
    } else if (ar.isLoading()) {
        String text;
        ar.readString(text);
        v = text.empty() ? 0 : StringToInt64(text, nullptr, -1);
    } else {
        ar.writeString(String(std::to_wstring(v)));
    }
    value = v;
    return true;
}

bool Archive::serializeBoolAttribute(Archive& ar, const String& name, bool& value)
{
    ArchiveAttributeScope scope(ar, name);
    if (scope.exists())
        ar.serialize(value);
    return scope.exists();
}

bool Archive::isStructured() const
{
    return false;
}
bool Archive::beginElement(const wchar_t*)
{
    return false;
}
void Archive::endElement() {}
bool Archive::hasElement(const wchar_t*)
{
    return true;
}
bool Archive::beginCData()
{
    return false;
}
void Archive::endCData() {}
bool Archive::beginAttribute(const wchar_t*)
{
    return false;
}
bool Archive::inAttribute() const
{
    return false;
}
void Archive::endAttribute() {}
bool Archive::hasAttribute(const wchar_t*)
{
    return true;
}

void Archive::reportError(const String& text)
{
    m_errorSignal->emit(text);
}

RCPtr<ArchiveMemento> Archive::createMemento()
{
    return {};
}

bool Archive::enterFirstChild()
{
    return false;
}
bool Archive::enterNextChild()
{
    return false;
}
String Archive::currentName() const
{
    return String();
}

void Archive::setNormalizeText(bool normalize)
{
    m_normalizeText = normalize;
}

bool Archive::serializeElement(const String& name, String& text)
{
    return orvo::serializeElement(*this, name, text);
}

bool Archive::serializeElement(const String& name, std::string& text)
{
    return orvo::serializeElement(*this, name, text);
}

// ---------------------------------------------------------------------------------------------
// Streams

std::istream& Archive::inputStream() const
{
    if (!m_in)
        throw ArchiveException(String("Attempted to get invalid input stream"));
    return *m_in;
}

std::ostream& Archive::outputStream() const
{
    if (!m_out)
        throw ArchiveException(String("Attempted to get invalid output stream"));
    return *m_out;
}

void Archive::openOutputFile(const String& path)
{
    m_out = nullptr;
    m_in = nullptr;
    m_ownedStream.reset();
    auto file = std::make_unique<std::ofstream>(std::filesystem::path(path.toStdWString()),
                                                std::ios::binary | std::ios::out | std::ios::trunc);
    if (!file->is_open()) {
        const int error = errno;
        throw ArchiveInvalidFileException(
            String("Failed to open \"%1\" for writing. Win32 last error: %2").arg(path).arg(error));
    }
    m_out = file.get();
    m_ownedStream = std::move(file);
}

void Archive::openInputFile(const String& path)
{
    m_out = nullptr;
    m_in = nullptr;
    m_ownedStream.reset();
    auto file = std::make_unique<std::ifstream>(std::filesystem::path(path.toStdWString()),
                                                std::ios::binary | std::ios::in);
    if (!file->is_open())
        throw ArchiveInvalidFileException(String("Failed to open \"%1\" for reading").arg(path));
    m_in = file.get();
    m_ownedStream = std::move(file);
}

// ---------------------------------------------------------------------------------------------
// Byte-order marks and text decoding

void Archive::writeByteOrderMark()
{
    if (m_flags & NoByteOrderMark)
        return;
    std::ostream& out = outputStream();
    if (out.tellp() != std::streampos(0))
        throw ArchiveException(String("Byte order mark may only be written when stream is at start position"));
    static const unsigned char utf16le[] = {0xFF, 0xFE}, utf16be[] = {0xFE, 0xFF},
                               utf32le[] = {0xFF, 0xFE, 0x00, 0x00}, utf32be[] = {0x00, 0x00, 0xFE, 0xFF},
                               utf8[] = {0xEF, 0xBB, 0xBF};
    switch (m_codePage) {
    case CP_Utf16:
        writeRaw(utf16le, sizeof(utf16le));
        break;
    case 1201:
        writeRaw(utf16be, sizeof(utf16be));
        break;
    case 12000:
        writeRaw(utf32le, sizeof(utf32le));
        break;
    case 12001:
        writeRaw(utf32be, sizeof(utf32be));
        break;
    case CP_Utf8:
        writeRaw(utf8, sizeof(utf8));
        break;
    case CP_Latin1:
        break;
    default:
        throw ArchiveException(String("Unsupported encoding when writing byte order mark"));
    }
}

unsigned Archive::detectByteOrderMark(std::istream& in)
{
    const std::streampos start = in.tellg();
    if (start != std::streampos(0)) {
        in.clear();
        if (start != std::streampos(-1))
            in.seekg(start);
        throw ArchiveException(String("Byte order mark may only be read when stream is at start position"));
    }
    const Mark* mark = matchMark([&in]() -> int {
        const auto c = in.get();
        return c == std::char_traits<char>::eof() ? -1 : static_cast<int>(c);
    });
    in.clear();
    in.seekg(mark ? static_cast<std::streamoff>(mark->length) : 0, std::ios::beg);
    return mark ? mark->codePage : CP_Latin1;
}

unsigned Archive::detectByteOrderMark(TStream& in)
{
    const std::uint64_t start = in.position();
    if (start != 0) {
        in.seek(static_cast<std::int64_t>(start), 0);
        throw ArchiveException(String("Byte order mark may only be read when stream is at start position"));
    }
    const std::uint64_t size = in.size();
    std::uint64_t read = 0;
    const Mark* mark = matchMark([&]() -> int {
        if (read >= size)
            return -1;
        unsigned char c = 0;
        in.read(&c, 1);
        ++read;
        return c;
    });
    in.seek(mark ? static_cast<std::int64_t>(mark->length) : 0, 0);
    return mark ? mark->codePage : CP_Latin1;
}

String Archive::decodeText(const std::vector<std::uint8_t>& bytes, unsigned codePage)
{
    String text;
    switch (codePage) {
    case CP_Utf16:
    case 1201: {
        std::u16string units(bytes.size() / 2, u'\0');
        const bool big = codePage == 1201;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
            units[i] = static_cast<char16_t>(big ? (a << 8) | b : (b << 8) | a);
        }
        text = FromUtf16(units.data(), units.size());
        break;
    }
    case CP_Latin1:
        text = StringFromMultiByte(CP_Windows1252, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
    case CP_Utf8:
        text = wideWithNuls(std::string(bytes.begin(), bytes.end()));
        break;
    default:
        throw ArchiveException(String("Unhandled codepage"));
    }
    if (text.empty() && !bytes.empty())
        text = StringFromMultiByte(CP_Windows1252, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text;
}

String Archive::readAllText(std::istream& in, unsigned codePage)
{
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return decodeText(bytes, codePage);
}

// ---------------------------------------------------------------------------------------------
// Tracked pointers

std::uint32_t Archive::trackedId(const void* object, const ArchiveTrackedType& trackedType)
{
    if (!object)
        return 0;
    const auto it = m_trackedIds.find(object);
    if (it != m_trackedIds.end())
        return it->second;
    const std::uint32_t id = ++m_lastId;
    m_trackedIds.emplace(object, id);
    m_trackedObjects.insert_or_assign(id, RCPtr<ArchiveTrackedType>(trackedType.clone()));
    return id;
}

std::uint32_t Archive::serializeId(std::uint32_t id, const wchar_t* attributeName)
{
    if (isStructured())
        orvo::serializeAttribute(*this, String(attributeName), id);
    else
        serialize(id);
    return id;
}

void Archive::serializeTrackedObject(const void* object, const ArchiveTrackedType& trackedType,
                                     const wchar_t* attributeName)
{
    if (!m_loading) {
        serializeId(trackedId(object, trackedType), attributeName);
        return;
    }
    const std::uint32_t id = serializeId(0, attributeName);
    if (id == 0 || !object)
        return;
    if (m_trackedObjects.count(id))
        throw ArchiveExceptionDuplicatePtr(id);
    m_trackedObjects.emplace(id, RCPtr<ArchiveTrackedType>(trackedType.clone()));
    m_trackedIds.insert_or_assign(object, id);
    m_lastId = std::max(m_lastId, id);
}

void* Archive::serializeTrackedPointer(const void* pointer, const ArchiveTrackedType& trackedType,
                                       const wchar_t* attributeName, bool mustExist)
{
    if (!m_loading) {
        serializeId(trackedId(pointer, trackedType), attributeName);
        return const_cast<void*>(pointer);
    }
    const std::uint32_t id = serializeId(0, attributeName);
    if (id == 0)
        return nullptr;
    const auto it = m_trackedObjects.find(id);
    if (it == m_trackedObjects.end()) {
        if (mustExist)
            throw ArchivePointerNotFoundException(id);
        return nullptr;
    }
    return it->second->cast(trackedType.type(), id);
}

// ---------------------------------------------------------------------------------------------
// Context

void Archive::pushContext(std::any entry)
{
    m_context.push_back(std::move(entry));
}

void Archive::popContext()
{
    if (!m_context.empty())
        m_context.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Scopes

namespace {
// Ends a level; while another exception unwinds, a failing end must not replace it.
template <class End>
void endLevel(int uncaughtAtBegin, End end)
{
    if (std::uncaught_exceptions() > uncaughtAtBegin) {
        try {
            end();
        } catch (...) {
        }
    } else {
        end();
    }
}
} // namespace

ArchiveElementScope::ArchiveElementScope(Archive& archive, const wchar_t* name)
    : m_archive(archive), m_open(archive.beginElement(name ? name : L"")), m_uncaught(std::uncaught_exceptions())
{
    if (!m_open)
        m_archive.endElement();
}

ArchiveElementScope::~ArchiveElementScope() noexcept(false)
{
    if (m_open) {
        m_open = false;
        endLevel(m_uncaught, [this] { m_archive.endElement(); });
    }
}

ArchiveAttributeScope::ArchiveAttributeScope(Archive& archive, const wchar_t* name)
    : m_archive(archive), m_exists(archive.beginAttribute(name ? name : L"")),
      m_uncaught(std::uncaught_exceptions())
{
}

ArchiveAttributeScope::~ArchiveAttributeScope() noexcept(false)
{
    endLevel(m_uncaught, [this] { m_archive.endAttribute(); });
}

ArchiveElementIterator::ArchiveElementIterator(Archive& archive, const String& name)
    : m_name(name), m_archive(archive), m_uncaught(std::uncaught_exceptions())
{
}

ArchiveElementIterator::~ArchiveElementIterator() noexcept(false)
{
    if (m_open) {
        m_open = false;
        endLevel(m_uncaught, [this] { m_archive.endElement(); });
    }
}

bool ArchiveElementIterator::next()
{
    if (m_open) {
        m_open = false;
        m_archive.endElement();
    }
    m_open = m_archive.beginElement(m_name.wc_str());
    if (m_open)
        ++m_count;
    else
        m_archive.endElement();
    return m_open;
}

// ---------------------------------------------------------------------------------------------
// Value operations

namespace detail {

void throwUnknownEnumName(const String& text)
{
    throw ArchiveCorruptedException(String("Unknown enumeration value \"%1\"").arg(text));
}

bool enumNumberFromText(const String& text, long long& number)
{
    bool ok = false;
    number = StringToInt64(text, &ok, 10);
    return ok && !text.empty();
}

std::uint32_t serializeCount(Archive& ar, std::size_t count)
{
    std::uint32_t n = static_cast<std::uint32_t>(count);
    ar.serialize(n);
    return n;
}

} // namespace detail

namespace {
// Pairs beginCData with endCData, also while an exception passes.
class CDataScope
{
public:
    explicit CDataScope(Archive& ar) : m_ar(ar), m_uncaught(std::uncaught_exceptions())
    {
        m_ar.beginCData();
    }
    ~CDataScope() noexcept(false)
    {
        endLevel(m_uncaught, [this] { m_ar.endCData(); });
    }

private:
    Archive& m_ar;
    int m_uncaught;
};

template <class Text>
bool serializeTextElement(Archive& ar, const String& name, Text& text)
{
    ArchiveElementScope scope(ar, name);
    if (scope.isOpen()) {
        CDataScope cdata(ar);
        ar.serialize(text);
    }
    return scope.isOpen();
}
} // namespace

bool serializeElement(Archive& ar, const String& name, String& text)
{
    return serializeTextElement(ar, name, text);
}

bool serializeElement(Archive& ar, const String& name, std::string& text)
{
    return serializeTextElement(ar, name, text);
}

void serializeFlags(Archive& ar, std::uint32_t& word, std::span<const ArchiveFlagName> names)
{
    if (ar.isBinary()) {
        ar.serialize(word);
        return;
    }
    String text;
    if (ar.isLoading()) {
        word = 0;
        ar.serialize(text);
        std::size_t start = 0;
        while (start <= text.length()) {
            std::size_t end = text.find(L'|', start);
            if (end == String::npos)
                end = text.length();
            const String name = Trim(text.mid(start, end - start));
            for (const auto& n : names)
                if (name == n.name)
                    word |= n.flag;
            start = end + 1;
        }
        return;
    }
    for (unsigned bit = 0; bit < 32; ++bit) {
        const std::uint32_t flag = std::uint32_t(1) << bit;
        if (!(word & flag))
            continue;
        for (const auto& n : names)
            if (n.flag == flag) {
                if (!text.empty())
                    text += L"|";
                text += n.name;
                break;
            }
    }
    ar.serialize(text);
}

} // namespace orvo
