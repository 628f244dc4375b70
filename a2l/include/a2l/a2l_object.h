#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_symbol.h"

namespace A2L {

class ParseContext;
class Token;

/// Kind codes of the value and container classes (keywords: see keywordName).
namespace Kind {
constexpr std::uint16_t Identifier = 0x0001;
constexpr std::uint16_t String = 0x0002;
constexpr std::uint16_t Enum = 0x2000;
constexpr std::uint16_t File = 0x3001;
constexpr std::uint16_t DynamicBlock = 0x5000;
constexpr std::uint16_t Array = 0x6001;
constexpr std::uint16_t List = 0x6002;
constexpr std::uint16_t Ptr = 0x6003;
constexpr std::uint16_t AmlInstance = 0x7001;
constexpr std::uint16_t AmlClass = 0x7002;
constexpr bool isWrapper(std::uint16_t kind) { return (kind & 0xF000) == 0x6000; }
} // namespace Kind

/// Every element of a parsed description: keywords, values, containers and the file itself.
class Object {
public:
    virtual Object* child(std::uint32_t index) = 0;
    virtual void parse(ParseContext& context) = 0;
    virtual void write(ParseContext& context) = 0;
    virtual ~Object();

    /// Low half: the kind code; high half: a wrapper's element kind, else 0xFFFF.
    /// Objects made while a description is parsed live in its arena; others on the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer) noexcept;

    std::uint32_t kindWord() const { return m_kindWord; }
    std::uint16_t kind() const { return static_cast<std::uint16_t>(m_kindWord & 0xFFFF); }
    std::uint16_t elementKind() const { return static_cast<std::uint16_t>(m_kindWord >> 16); }
    /// The first character of the own token's text, or null.
    const char* textPosition() const;
    Token* ownToken() const { return m_token; }
    void setOwnToken(Token* token) { m_token = token; }
    Object* parent() const { return m_parent; }
    int separator() const { return m_separator; }

protected:
    Object(Object* parent, std::uint32_t kindWord) : m_kindWord(kindWord), m_parent(parent) {}
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;

    static constexpr std::uint32_t plainKind(std::uint16_t kind) { return 0xFFFF0000u | kind; }

private:
    std::uint32_t m_kindWord;
    int m_separator = 0;
    Object* m_parent;
    Token* m_token = nullptr;
};

/// A value that occupies exactly one token.
class Terminal : public Object {
public:
    Object* child(std::uint32_t) override { return nullptr; }

protected:
    using Object::Object;
};

class NumberBase : public Terminal {
public:
    /// The token kind the value was read from (decimal or hex); new numbers are decimal.
    Symbol format() const { return m_format; }
    void setFormat(Symbol format) { m_format = format; }

protected:
    using Terminal::Terminal;

private:
    Symbol m_format = Symbol::decimal;
};

template <class T>
class Number : public NumberBase {
public:
    T value() const { return m_value; }
    void setValue(T value) { m_value = value; }

protected:
    using NumberBase::NumberBase;
    T m_value{};
};

template <class T>
struct IntegerKind {
    static constexpr std::uint16_t value =
        static_cast<std::uint16_t>(0x1000 | (std::is_signed_v<T> ? 0 : 0x200) | sizeof(T));
};

template <class T>
class Integer final : public Number<T> {
public:
    static constexpr std::uint16_t kKind = IntegerKind<T>::value;
    explicit Integer(Object* parent) : Number<T>(parent, Object::plainKind(kKind)) {}
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
    /// The value as the format word writes it ("0x00FF", "-5").
    std::string formatted() const;
};

template <class T>
class Float final : public Number<T> {
public:
    static constexpr std::uint16_t kKind = static_cast<std::uint16_t>(0x1400 | sizeof(T));
    explicit Float(Object* parent) : Number<T>(parent, Object::plainKind(kKind)) {}
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
    std::string formatted() const;
};

extern template class Integer<signed char>;
extern template class Integer<unsigned char>;
extern template class Integer<short>;
extern template class Integer<unsigned short>;
extern template class Integer<int>;
extern template class Integer<unsigned int>;
extern template class Integer<long long>;
extern template class Integer<unsigned long long>;
extern template class Float<float>;
extern template class Float<double>;

/// A quoted string; its value is read from its token until it is edited.
class String : public Terminal {
public:
    static constexpr std::uint16_t kKind = Kind::String;
    explicit String(Object* parent) : Terminal(parent, plainKind(kKind)) {}
    String(String&&) noexcept = default;

    std::string_view text() const;
    void setText(std::string_view text);
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

protected:
    String(Object* parent, std::uint32_t kindWord) : Terminal(parent, kindWord) {}
    std::unique_ptr<std::string> m_text;
};

class Identifier final : public String {
public:
    static constexpr std::uint16_t kKind = Kind::Identifier;
    explicit Identifier(Object* parent) : String(parent, plainKind(kKind)) {}

    /// Throws IllegalIdentifierError unless the text is one valid identifier.
    void setIdentifier(std::string_view text);
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
};

class EnumBase : public Terminal {
public:
    virtual std::string_view valueName() const = 0;

protected:
    using Terminal::Terminal;
};

/// An optional child: at most one object.
class GenericPtr : public Object {
public:
    Object* object() const { return m_object.get(); }
    explicit operator bool() const { return m_object != nullptr; }
    virtual Object* createObject() = 0;
    void reset() { m_object.reset(); }

    Object* child(std::uint32_t index) override { return index == 0 ? m_object.get() : nullptr; }
    /// A second occurrence reports 3009 and keeps the first; with a reporter that returns, the
    /// repeated occurrence is read into a discarded object so the enclosing loop moves on.
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

protected:
    GenericPtr(Object* parent, std::uint16_t elementKind)
        : Object(parent, (std::uint32_t(elementKind) << 16) | Kind::Ptr)
    {
    }
    GenericPtr(GenericPtr&&) noexcept = default;
    virtual std::unique_ptr<Object> make() const = 0;
    void throwAlreadyCreated() const;

    std::unique_ptr<Object> m_object;
};

template <class T>
class Ptr final : public GenericPtr {
public:
    explicit Ptr(Object* parent) : GenericPtr(parent, T::kKind) {}
    Ptr(Ptr&&) noexcept = default;

    T* create()
    {
        if (m_object)
            throwAlreadyCreated();
        auto object = std::make_unique<T>(parent());
        T* raw = object.get();
        m_object = std::move(object);
        return raw;
    }
    Object* createObject() override { return create(); }

    /// The held object; NullOptionalError when absent.
    T& get() const
    {
        if (!m_object)
            throw NullOptionalError();
        return static_cast<T&>(*m_object);
    }
    T* pointer() const { return static_cast<T*>(m_object.get()); }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

protected:
    std::unique_ptr<Object> make() const override { return std::make_unique<T>(parent()); }
};

/// A repeated child, in file order; objects keep their addresses as the list grows.
class GenericList : public Object {
public:
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    Object* at(std::size_t i) const { return m_items[i].get(); }
    virtual Object* addObject() = 0;
    void remove(std::size_t i) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i)); }

    Object* child(std::uint32_t index) override
    {
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

protected:
    GenericList(Object* parent, std::uint16_t elementKind)
        : Object(parent, (std::uint32_t(elementKind) << 16) | Kind::List)
    {
    }
    GenericList(GenericList&&) noexcept = default;

    std::vector<std::unique_ptr<Object>> m_items;
};

template <class T>
class List final : public GenericList {
public:
    explicit List(Object* parent) : GenericList(parent, T::kKind) {}

    T* add()
    {
        m_items.push_back(std::make_unique<T>(parent()));
        return static_cast<T*>(m_items.back().get());
    }
    Object* addObject() override { return add(); }

    T& operator[](std::size_t i) const { return static_cast<T&>(*m_items[i]); }

    /// The first element whose name is exactly the text, or null.
    T* findByName(std::string_view name) const
    {
        for (const auto& item : m_items)
            if (static_cast<T&>(*item).Name.text() == name)
                return static_cast<T*>(item.get());
        return nullptr;
    }

    class iterator {
    public:
        using Base = std::vector<std::unique_ptr<Object>>::const_iterator;
        explicit iterator(Base it) : m_it(it) {}
        T& operator*() const { return static_cast<T&>(**m_it); }
        T* operator->() const { return static_cast<T*>(m_it->get()); }
        iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_it != other.m_it; }
        bool operator==(const iterator& other) const { return m_it == other.m_it; }

    private:
        Base m_it;
    };
    iterator begin() const { return iterator(m_items.begin()); }
    iterator end() const { return iterator(m_items.end()); }
};

class GenericArray : public Object {
public:
    virtual std::size_t size() const = 0;

protected:
    GenericArray(Object* parent, std::uint16_t elementKind)
        : Object(parent, (std::uint32_t(elementKind) << 16) | Kind::Array)
    {
    }
    static void separateItem(ParseContext& context, bool last);
};

/// A fixed run of N values.
template <class T, std::size_t N>
class Array final : public GenericArray {
public:
    explicit Array(Object* parent) : GenericArray(parent, T::kKind), m_items(make(parent, std::make_index_sequence<N>())) {}

    std::size_t size() const override { return N; }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }

    Object* child(std::uint32_t index) override { return index < N ? &m_items[index] : nullptr; }
    void parse(ParseContext& context) override
    {
        for (T& item : m_items)
            item.parse(context);
    }
    void write(ParseContext& context) override
    {
        for (std::size_t i = 0; i < N; ++i) {
            m_items[i].write(context);
            separateItem(context, i + 1 == N);
        }
    }

private:
    template <std::size_t... I>
    static std::array<T, N> make(Object* parent, std::index_sequence<I...>)
    {
        return {{((void)I, T(parent))...}};
    }
    std::array<T, N> m_items;
};

} // namespace A2L
