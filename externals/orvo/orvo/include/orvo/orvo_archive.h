#pragma once
// The persistence interface of the class library. An object saves and loads itself with one
// routine that calls the archive's operations in a fixed order; the archive's direction decides
// whether each call stores or loads. The base class moves values over a standard byte stream,
// as raw little-endian binary or as text records; structured (XML) archives derive from it.

#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {

class TStream;

// ---------------------------------------------------------------------------------------------
// Errors

class ArchiveException : public NonFatalException
{
public:
    using NonFatalException::NonFatalException;
};

class ArchiveReadFailException : public ArchiveException
{
public:
    ArchiveReadFailException();
    using ArchiveException::ArchiveException;
};

class ArchiveWriteFailException : public ArchiveException
{
public:
    ArchiveWriteFailException();
    using ArchiveException::ArchiveException;
};

class ArchiveInvalidFileException : public ArchiveException
{
public:
    using ArchiveException::ArchiveException;
};

class ArchiveCorruptedException : public ArchiveException
{
public:
    using ArchiveException::ArchiveException;
};

class ArchivePointerNotFoundException : public ArchiveException
{
public:
    explicit ArchivePointerNotFoundException(std::uint32_t id);
    using ArchiveException::ArchiveException;
};

class ArchiveExceptionDuplicatePtr : public ArchiveException
{
public:
    explicit ArchiveExceptionDuplicatePtr(std::uint32_t id);
    using ArchiveException::ArchiveException;
};

class ArchiveExceptionIncompatiblePtr : public ArchiveException
{
public:
    explicit ArchiveExceptionIncompatiblePtr(std::uint32_t id);
    using ArchiveException::ArchiveException;
};

// ---------------------------------------------------------------------------------------------
// Tracked pointers

/// Holds an object registered with an archive under an id, typed by the subclass.
class ArchiveTrackedType : public RCObject
{
public:
    ~ArchiveTrackedType() override;
    virtual ArchiveTrackedType* clone() const = 0;
    /// The object as the type `target`; throws ArchiveExceptionIncompatiblePtr(id) for another type.
    virtual void* cast(const std::type_info& target, std::uint32_t id) const = 0;
    virtual const void* object() const = 0;
    virtual const std::type_info& type() const = 0;
};

template <class T>
class TArchiveTrackedType : public ArchiveTrackedType
{
public:
    explicit TArchiveTrackedType(T* object = nullptr) : m_object(object) {}
    ArchiveTrackedType* clone() const override
    {
        return new TArchiveTrackedType(m_object);
    }
    void* cast(const std::type_info& target, std::uint32_t id) const override
    {
        if (target != typeid(T))
            throw ArchiveExceptionIncompatiblePtr(id);
        return m_object;
    }
    const void* object() const override
    {
        return m_object;
    }
    const std::type_info& type() const override
    {
        return typeid(T);
    }

private:
    T* m_object;
};

class ArchiveMemento;

// ---------------------------------------------------------------------------------------------
// The archive

class Archive
{
public:
    enum Mode : std::uint32_t {
        Load = 0x01,
        Save = 0x02,
        Text = 0x04,
        NoByteOrderMark = 0x08,
        Typed = 0x10,
    };

    /// Strings longer than this (in units or bytes) are taken as a corrupted archive.
    static constexpr std::uint32_t MaxStringLength = 0x8000000;

    /// No streams; for structured archives and mementos. stringForm 0 is the native form.
    explicit Archive(std::uint32_t mode, std::int32_t stringForm = 0);
    Archive(std::istream& in, std::uint32_t mode);
    Archive(std::ostream& out, std::uint32_t mode);
    /// Copies mode, code page, forms, error signal, path and tracked pointers; no context.
    Archive(const Archive& other);
    Archive& operator=(const Archive&) = delete;

    // Virtual operations, in slot order.
    virtual ~Archive();
    virtual void readRaw(void* buffer, std::size_t length);
    virtual void writeRaw(const void* buffer, std::size_t length);
    virtual void readString(String& text);
    virtual void writeString(const String& text);
    virtual void readWString(std::wstring& text);
    virtual void writeWString(const std::wstring& text);
    virtual void readUtf8(std::string& text);
    virtual void writeUtf8(const std::string& text);
    virtual void writeComment(const String& text);

    virtual void writeValue(bool value);
    virtual void writeValue(char value);
    virtual void writeValue(signed char value);
    virtual void writeValue(unsigned char value);
    virtual void writeValue(short value);
    virtual void writeValue(unsigned short value);
    virtual void writeValue(int value);
    virtual void writeValue(unsigned int value);
    virtual void writeValue(long long value);
    virtual void writeValue(unsigned long long value);
    virtual void writeValue(long value);
    virtual void writeValue(unsigned long value);
    virtual void writeValue(float value);
    virtual void writeValue(double value);
    virtual void writeValue(long double value);

    virtual void readValue(bool& value);
    virtual void readValue(char& value);
    virtual void readValue(signed char& value);
    virtual void readValue(unsigned char& value);
    virtual void readValue(short& value);
    virtual void readValue(unsigned short& value);
    virtual void readValue(int& value);
    virtual void readValue(unsigned int& value);
    virtual void readValue(long long& value);
    virtual void readValue(unsigned long long& value);
    virtual void readValue(long& value);
    virtual void readValue(unsigned long& value);
    virtual void readValue(float& value);
    virtual void readValue(double& value);
    virtual void readValue(long double& value);

    virtual bool isStructured() const;
    /// False when the element is missing while loading; every call is paired with endElement.
    virtual bool beginElement(const wchar_t* name);
    virtual void endElement();
    virtual bool hasElement(const wchar_t* name);
    virtual bool beginCData();
    virtual void endCData();
    /// False when the attribute is missing while loading; every call is paired with endAttribute.
    virtual bool beginAttribute(const wchar_t* name);
    virtual bool inAttribute() const;
    virtual void endAttribute();
    virtual bool hasAttribute(const wchar_t* name);
    virtual void reportError(const String& text);
    virtual RCPtr<ArchiveMemento> createMemento();
    virtual bool enterFirstChild();
    virtual bool enterNextChild();
    virtual String currentName() const;
    virtual void setNormalizeText(bool normalize);

    // State.
    bool isLoading() const
    {
        return m_loading;
    }
    bool isStoring() const
    {
        return !m_loading;
    }
    bool isBinary() const
    {
        return m_binary;
    }
    bool isTyped() const
    {
        return (m_flags & Typed) != 0;
    }
    std::uint32_t flags() const
    {
        return m_flags;
    }
    unsigned codePage() const
    {
        return m_codePage;
    }
    void setCodePage(unsigned codePage)
    {
        m_codePage = codePage;
    }
    std::int32_t stringForm() const
    {
        return m_stringForm;
    }
    /// The flag byte written in front of native strings: 1 UTF-16, 0 8-bit ANSI.
    std::uint8_t wideFlag() const
    {
        return m_wide;
    }
    void setWideFlag(std::uint8_t wide)
    {
        m_wide = wide ? 1 : 0;
    }
    std::uint32_t version() const
    {
        return m_version;
    }
    void setVersion(std::uint32_t version)
    {
        m_version = version;
    }
    bool normalizeText() const
    {
        return m_normalizeText;
    }
    const String& filePath() const
    {
        return m_filePath;
    }
    void setFilePath(const String& path)
    {
        m_filePath = path;
    }
    /// Shared with copies of this archive.
    const Signal<String>& errorSignal() const
    {
        return *m_errorSignal;
    }
    /// Throws ArchiveException when the archive has no such stream.
    std::istream& inputStream() const;
    std::ostream& outputStream() const;

    // Values: load when loading, store otherwise.
    void serialize(bool& value);
    void serialize(char& value);
    void serialize(signed char& value);
    void serialize(unsigned char& value);
    void serialize(short& value);
    void serialize(unsigned short& value);
    void serialize(int& value);
    void serialize(unsigned int& value);
    void serialize(long long& value);
    void serialize(unsigned long long& value);
    void serialize(long& value);
    void serialize(unsigned long& value);
    void serialize(float& value);
    void serialize(double& value);
    void serialize(long double& value);
    void serialize(String& value);
    void serialize(std::wstring& value);
    /// UTF-8 text.
    void serialize(std::string& value);

    void serializeString(String& value)
    {
        serialize(value);
    }
    template <class T>
    bool serializeAttribute(const String& name, T& value);
    /// A 64-bit integer attribute: 8 raw bytes in binary archives, the typed form in typed ones,
    /// decimal text otherwise (read back in any base StringToInt64 detects). False when missing.
    static bool serializeInt64Attribute(Archive& ar, const String& name, std::int64_t& value);
    static bool serializeBoolAttribute(Archive& ar, const String& name, bool& value);
    /// The text as CDATA content of the element; false when the element is missing.
    bool serializeElement(const String& name, String& text);
    bool serializeElement(const String& name, std::string& text);
    /// The object (or value, or container) inside the element; false when it is missing.
    template <class T>
    bool serializeChild(const String& name, T& object);

    // Byte-order marks.
    /// By the archive's code page; nothing with NoByteOrderMark or for 28591.
    void writeByteOrderMark();
    /// Returns the code page of the mark at the stream's start and positions the stream behind it.
    static unsigned detectByteOrderMark(std::istream& in);
    static unsigned detectByteOrderMark(TStream& in);
    /// 1200, 1201, 28591 (read as 1252) and 65001; else ArchiveException "Unhandled codepage".
    static String decodeText(const std::vector<std::uint8_t>& bytes, unsigned codePage);
    static String readAllText(std::istream& in, unsigned codePage);

    // Tracked pointers; ids count from 1, 0 is the null pointer.
    /// Stores or loads the id of an object this archive owns.
    void serializeTrackedObject(const void* object, const ArchiveTrackedType& trackedType,
                                const wchar_t* attributeName);
    /// Stores the id of `pointer` or returns the object loaded for the id read (null when unknown).
    void* serializeTrackedPointer(const void* pointer, const ArchiveTrackedType& trackedType,
                                  const wchar_t* attributeName, bool mustExist);
    template <class T>
    void serializeTrackedObject(T* object, const wchar_t* attributeName = L"id")
    {
        serializeTrackedObject(static_cast<const void*>(object), TArchiveTrackedType<T>(object), attributeName);
    }
    template <class T>
    void serializeTrackedPointer(T*& pointer, const wchar_t* attributeName = L"id", bool mustExist = false)
    {
        void* p = serializeTrackedPointer(static_cast<const void*>(pointer), TArchiveTrackedType<T>(pointer),
                                          attributeName, mustExist);
        if (m_loading)
            pointer = static_cast<T*>(p);
    }

    // Context entries pushed by callers while loading nested content.
    void pushContext(std::any entry);
    void popContext();
    /// The innermost entry holding a T, or null.
    template <class T>
    T* findContext()
    {
        for (auto it = m_context.rbegin(); it != m_context.rend(); ++it)
            if (T* p = std::any_cast<T>(&*it))
                return p;
        return nullptr;
    }

protected:
    /// Opens (and owns) a binary output file, truncating it; ArchiveInvalidFileException on failure.
    void openOutputFile(const String& path);
    void openInputFile(const String& path);

    std::uint32_t m_flags = 0;
    bool m_loading = false;
    bool m_binary = true;
    unsigned m_codePage = CP_Latin1;
    std::ostream* m_out = nullptr;
    std::istream* m_in = nullptr;
    std::unique_ptr<std::ios> m_ownedStream;
    /// Scratch text of the value in transfer.
    String m_text;
    std::string m_narrow;
    std::int32_t m_stringForm = 0;
    std::uint8_t m_wide = 1;
    std::shared_ptr<Signal<String>> m_errorSignal;
    std::vector<std::uint8_t> m_buffer;
    std::u16string m_units;
    String m_filePath;
    std::deque<std::any> m_context;
    std::unordered_map<const void*, std::uint32_t> m_trackedIds;
    std::unordered_map<std::uint32_t, RCPtr<ArchiveTrackedType>> m_trackedObjects;
    std::uint32_t m_lastId = 0;
    bool m_normalizeText = true;
    std::uint32_t m_version = 0;

private:
    template <class T>
    void storeValue(T value);
    template <class T>
    void loadValue(T& value);
    template <class T>
    void moveValue(T& value);
    std::uint32_t trackedId(const void* object, const ArchiveTrackedType& trackedType);
    std::uint32_t serializeId(std::uint32_t id, const wchar_t* attributeName);
};

/// A snapshot of a structured archive's position and document.
class ArchiveMemento : public Archive, public RCObject
{
public:
    virtual void copyTo(Archive& target) = 0;
    virtual RCPtr<ArchiveMemento> cloneMemento() const = 0;
    virtual String toText() const = 0;

protected:
    explicit ArchiveMemento(std::uint32_t mode, std::int32_t stringForm = 0) : Archive(mode, stringForm) {}
    explicit ArchiveMemento(const Archive& source) : Archive(source) {}
};

using ArchiveMementoHolder = RCPtr<ArchiveMemento>;

// ---------------------------------------------------------------------------------------------
// Scopes: every begin is paired with exactly one end, also when it returned false and while an
// exception passes.

class ArchiveElementScope
{
public:
    ArchiveElementScope(Archive& archive, const wchar_t* name);
    ArchiveElementScope(Archive& archive, const String& name) : ArchiveElementScope(archive, name.wc_str()) {}
    /// Ends the element; an end that fails while an exception passes is swallowed.
    ~ArchiveElementScope() noexcept(false);
    ArchiveElementScope(const ArchiveElementScope&) = delete;
    ArchiveElementScope& operator=(const ArchiveElementScope&) = delete;

    bool isOpen() const
    {
        return m_open;
    }

private:
    Archive& m_archive;
    bool m_open;
    int m_uncaught;
};

class ArchiveAttributeScope
{
public:
    ArchiveAttributeScope(Archive& archive, const wchar_t* name);
    ArchiveAttributeScope(Archive& archive, const String& name) : ArchiveAttributeScope(archive, name.wc_str()) {}
    ~ArchiveAttributeScope() noexcept(false);
    ArchiveAttributeScope(const ArchiveAttributeScope&) = delete;
    ArchiveAttributeScope& operator=(const ArchiveAttributeScope&) = delete;

    bool exists() const
    {
        return m_exists;
    }

private:
    Archive& m_archive;
    bool m_exists;
    int m_uncaught;
};

/// Enters the elements of one name one after the other: `while (it.next()) { ... }`.
class ArchiveElementIterator
{
public:
    ArchiveElementIterator(Archive& archive, const String& name);
    /// Ends the element; an end that fails while an exception passes is swallowed.
    ~ArchiveElementIterator() noexcept(false);
    ArchiveElementIterator(const ArchiveElementIterator&) = delete;
    ArchiveElementIterator& operator=(const ArchiveElementIterator&) = delete;

    bool next();
    bool isOpen() const
    {
        return m_open;
    }
    std::uint32_t count() const
    {
        return m_count;
    }

private:
    String m_name;
    Archive& m_archive;
    bool m_open = false;
    std::uint32_t m_count = 0;
    int m_uncaught;
};

// ---------------------------------------------------------------------------------------------
// Value operations. serializeValue is the customisation point: overload it (found by ADL) or give
// the type a member `void serialize(Archive&)`.

/// Names of an enumeration for text and structured archives; provide
/// `std::span<const ArchiveEnumName<E>> archiveEnumNames(E)` next to the enumeration.
template <class E>
struct ArchiveEnumName
{
    E value;
    const wchar_t* name;
};

struct ArchiveFlagName
{
    std::uint32_t flag;
    const wchar_t* name;
};

namespace detail {
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { archiveEnumNames(e) };
};
template <class T>
concept SelfSerializing = requires(T& t, Archive& ar) { t.serialize(ar); };
template <class T>
concept ArchiveScalar = std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, std::wstring> ||
                        std::is_same_v<T, std::string>;

[[noreturn]] void throwUnknownEnumName(const String& text);
/// The number written for an enumeration value that has no name, or read back for one.
bool enumNumberFromText(const String& text, long long& number);
} // namespace detail

inline void serializeString(Archive& ar, String& value)
{
    ar.serialize(value);
}

template <class E>
    requires std::is_enum_v<E>
void serializeEnum(Archive& ar, E& value)
{
    using U = std::conditional_t<sizeof(E) <= 4, std::int32_t, long long>;
    if constexpr (detail::NamedEnum<E>) {
        if (!ar.isBinary()) {
            const auto names = archiveEnumNames(value);
            String text;
            if (ar.isLoading()) {
                ar.serialize(text);
                for (const auto& n : names)
                    if (text == n.name) {
                        value = n.value;
                        return;
                    }
                long long number = 0;
                if (!detail::enumNumberFromText(text, number))
                    detail::throwUnknownEnumName(text);
                value = static_cast<E>(number);
                return;
            }
            for (const auto& n : names)
                if (n.value == value) {
                    text = n.name;
                    ar.serialize(text);
                    return;
                }
            text = String(std::to_wstring(static_cast<long long>(value)));
            ar.serialize(text);
            return;
        }
    }
    U number = static_cast<U>(value);
    ar.serialize(number);
    if (ar.isLoading())
        value = static_cast<E>(number);
}

/// A word of named flags: its 4 bytes in binary archives, else the names of the set flags joined
/// by "|" (unknown names are ignored when loading).
void serializeFlags(Archive& ar, std::uint32_t& word, std::span<const ArchiveFlagName> names);

template <class T>
void serializeValue(Archive& ar, T& value)
{
    if constexpr (std::is_enum_v<T>)
        serializeEnum(ar, value);
    else if constexpr (detail::ArchiveScalar<T>)
        ar.serialize(value);
    else if constexpr (detail::SelfSerializing<T>)
        value.serialize(ar);
    else
        static_assert(sizeof(T) == 0, "no archive form for this type");
}

template <class T>
bool serializeAttribute(Archive& ar, const String& name, T& value)
{
    ArchiveAttributeScope scope(ar, name);
    if (scope.exists())
        serializeValue(ar, value);
    return scope.exists();
}

bool serializeElement(Archive& ar, const String& name, String& text);
bool serializeElement(Archive& ar, const String& name, std::string& text);

template <class T>
bool serializeChild(Archive& ar, const String& name, T& object)
{
    ArchiveElementScope scope(ar, name);
    if (scope.isOpen())
        serializeValue(ar, object);
    return scope.isOpen();
}

namespace detail {
/// Entry count of a container read from an unstructured archive; storing writes `count`.
std::uint32_t serializeCount(Archive& ar, std::size_t count);

template <class Seq>
void serializeSequence(Archive& ar, Seq& seq)
{
    using T = typename Seq::value_type;
    if (ar.isStructured()) {
        std::uint32_t length = static_cast<std::uint32_t>(seq.size());
        serializeAttribute(ar, L"length", length);
        if (ar.isLoading()) {
            seq.clear();
            ArchiveElementIterator it(ar, L"item");
            while (it.next()) {
                T item{};
                serializeValue(ar, item);
                seq.push_back(std::move(item));
            }
        } else {
            for (auto& item : seq) {
                ArchiveElementScope scope(ar, L"item");
                if (scope.isOpen())
                    serializeValue(ar, item);
            }
        }
        return;
    }
    const std::uint32_t count = serializeCount(ar, seq.size());
    if (ar.isLoading()) {
        // The count is outside input: grow with the items actually read, not with the count.
        seq.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            T item{};
            serializeValue(ar, item);
            seq.push_back(std::move(item));
        }
    } else {
        for (auto& item : seq)
            serializeValue(ar, item);
    }
}

template <class Map>
void serializeMap(Archive& ar, Map& map)
{
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    if (ar.isStructured()) {
        if (ar.isLoading()) {
            map.clear();
            ArchiveElementIterator it(ar, L"item");
            while (it.next()) {
                K key{};
                V value{};
                serializeChild(ar, L"key", key);
                serializeChild(ar, L"value", value);
                map.insert_or_assign(std::move(key), std::move(value));
            }
        } else {
            for (auto& [key, value] : map) {
                ArchiveElementScope scope(ar, L"item");
                if (!scope.isOpen())
                    continue;
                K k = key;
                serializeChild(ar, L"key", k);
                serializeChild(ar, L"value", value);
            }
        }
        return;
    }
    const std::uint32_t count = serializeCount(ar, map.size());
    if (ar.isLoading()) {
        map.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            K key{};
            V value{};
            serializeValue(ar, key);
            serializeValue(ar, value);
            map.insert_or_assign(std::move(key), std::move(value));
        }
    } else {
        for (auto& [key, value] : map) {
            K k = key;
            serializeValue(ar, k);
            serializeValue(ar, value);
        }
    }
}
} // namespace detail

template <class T, class A>
void serializeValue(Archive& ar, std::vector<T, A>& seq)
{
    detail::serializeSequence(ar, seq);
}
template <class T, class A>
void serializeValue(Archive& ar, std::list<T, A>& seq)
{
    detail::serializeSequence(ar, seq);
}
template <class T, class A>
void serializeValue(Archive& ar, std::deque<T, A>& seq)
{
    detail::serializeSequence(ar, seq);
}
template <class K, class V, class C, class A>
void serializeValue(Archive& ar, std::map<K, V, C, A>& map)
{
    detail::serializeMap(ar, map);
}
template <class K, class V, class H, class E, class A>
void serializeValue(Archive& ar, std::unordered_map<K, V, H, E, A>& map)
{
    detail::serializeMap(ar, map);
}

template <class T>
bool Archive::serializeAttribute(const String& name, T& value)
{
    return orvo::serializeAttribute(*this, name, value);
}

template <class T>
bool Archive::serializeChild(const String& name, T& object)
{
    return orvo::serializeChild(*this, name, object);
}

} // namespace orvo
