#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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
/// The base holds one word: for an element, its kind word and separator; for a sub-keyword slot
/// (`Ptr`, `List`), its element kind and what it holds. Elements keep their parent and own token
/// in `Node`, while the slots keep both in their word, so that an absent sub-keyword costs little.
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
    /// Frees only what came from the heap: an element remembers whether it was made in an arena.
    /// Sub-keyword slots, which have no room for that, are never made on their own.
    static void operator delete(Object* object, std::destroying_delete_t) noexcept;

    std::uint32_t kindWord() const
    {
        if (m_bits & kNodeBit)
            return static_cast<std::uint32_t>(m_bits);
        const auto element = static_cast<std::uint32_t>((m_bits >> kElementShift) & 0x7FFF);
        return element << 16 | ((m_bits & kListBit) ? Kind::List : Kind::Ptr);
    }
    std::uint16_t kind() const { return static_cast<std::uint16_t>(kindWord() & 0xFFFF); }
    std::uint16_t elementKind() const { return static_cast<std::uint16_t>(kindWord() >> 16); }
    /// The first character of the own token's text, or null.
    const char* textPosition() const;
    Token* ownToken() const;
    void setOwnToken(Token* token);
    Object* parent() const;
    int separator() const { return (m_bits & kNodeBit) ? static_cast<int>((m_bits >> 32) & 0x3FFFFFFF) : 0; }

protected:
    explicit Object(std::uint32_t kindWord) : m_bits(kNodeBit | kindWord | (madeInArena() ? kArenaBit : 0)) {}
    Object(const Object& other)
        : m_bits((other.m_bits & kNodeBit) ? (other.m_bits & ~kArenaBit) | (madeInArena() ? kArenaBit : 0)
                                           : other.m_bits)
    {
    }
    /// A slot's word, as it stands.
    struct SlotWord {
        std::uint64_t bits;
    };
    explicit Object(SlotWord word) : m_bits(word.bits) {}
    Object& operator=(const Object& other)
    {
        // Where an object lives stays with it.
        m_bits = (m_bits & kNodeBit) ? (other.m_bits & ~kArenaBit) | (m_bits & kArenaBit) : other.m_bits;
        return *this;
    }

    static constexpr std::uint32_t plainKind(std::uint16_t kind) { return 0xFFFF0000u | kind; }
    /// A `Ptr` or a `List` (kinds 0x6003 and 0x6002).
    bool isSlot() const { return (m_bits & kNodeBit) == 0; }

    // The word of a slot: bit 63 clear, the element kind in bits 48 to 62, an 8-aligned address
    // of up to 48 bits, bit 2 set for a list and two tag bits.
    static constexpr std::uint64_t kNodeBit = std::uint64_t(1) << 63;
    static constexpr std::uint64_t kArenaBit = std::uint64_t(1) << 62; // of an element
    /// Whether an element made now is made by the arena's operator new (if by new at all).
    static bool madeInArena();
    static constexpr int kElementShift = 48;
    static constexpr std::uint64_t kListBit = 4;
    static constexpr std::uint64_t kAddressBits = ((std::uint64_t(1) << 48) - 1) & ~std::uint64_t(7);

    std::uint64_t m_bits;
};

/// An element with its own parent and token: everything but the sub-keyword slots.
class Node : public Object {
protected:
    Node(Object* parent, std::uint32_t kindWord) : Object(kindWord), m_parent(parent) {}
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;

private:
    friend class Object;
    Object* m_parent;
    Token* m_token = nullptr;
};

/// The common part of `GenericPtr` and `GenericList`: one word that is the parent (low bit set)
/// while the slot is empty, else what the slot holds; see the two classes.
class Slot : public Object {
protected:
    Slot(Object* parent, std::uint32_t kindWord)
        : Object(SlotWord{(std::uint64_t(kindWord >> 16) << kElementShift) |
                          ((kindWord & 0xFFFF) == Kind::List ? kListBit : 0)})
    {
        if ((kindWord >> 16) > 0x7FFF)
            throwBadSlot("Slot: invalid element kind");
        setWord(reinterpret_cast<std::uintptr_t>(parent) | kEmpty);
    }
    Slot(const Slot&) = default;

    static constexpr std::uintptr_t kEmpty = 1;
    static constexpr std::uintptr_t kBody = 2;

    /// Parent and token of a slot that was given a token of its own (rare: the parse never does).
    struct Body {
        Object* parent = nullptr;
        Token* token = nullptr;
    };

    bool isEmptySlot() const { return (m_bits & kEmpty) != 0; }
    Object* emptyParent() const { return reinterpret_cast<Object*>(word() & ~kEmpty); }
    /// An address with the two tag bits.
    std::uintptr_t word() const { return static_cast<std::uintptr_t>(m_bits & (kAddressBits | kEmpty | kBody)); }
    void setWord(std::uintptr_t word)
    {
        // Memory from the system lies below 2 to the 48th and objects are 8-aligned.
        if (static_cast<std::uint64_t>(word) & ~(kAddressBits | kEmpty | kBody))
            throwBadSlot("Slot: address out of range");
        m_bits = (m_bits & ~(kAddressBits | kEmpty | kBody)) | static_cast<std::uint64_t>(word);
    }

private:
    [[noreturn]] static void throwBadSlot(const char* what);
    friend class Object;
    Object* slotParent() const;
    Token* slotToken() const;
    void setSlotToken(Token* token);
};

/// A value that occupies exactly one token.
class Terminal : public Node {
public:
    Object* child(std::uint32_t) override { return nullptr; }

protected:
    using Node::Node;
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

/// An optional child: at most one object. Its word is the parent while empty, else the held
/// object itself (whose parent is the slot's), or a `Body` with the object once the slot has a
/// token of its own.
class GenericPtr : public Slot {
public:
    Object* object() const;
    explicit operator bool() const { return object() != nullptr; }
    virtual Object* createObject() = 0;
    void reset();

    Object* child(std::uint32_t index) override { return index == 0 ? object() : nullptr; }
    /// A second occurrence reports 3009 and keeps the first; with a reporter that returns, the
    /// repeated occurrence is read into a discarded object so the enclosing loop moves on.
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

protected:
    GenericPtr(Object* parent, std::uint16_t elementKind)
        : Slot(parent, (std::uint32_t(elementKind) << 16) | Kind::Ptr)
    {
    }
    GenericPtr(GenericPtr&& other) noexcept;
    GenericPtr(const GenericPtr&) = delete;
    GenericPtr& operator=(const GenericPtr&) = delete;
    ~GenericPtr() override;
    virtual std::unique_ptr<Object> make() const = 0;
    void throwAlreadyCreated() const;
    /// Takes a new object made for an empty slot.
    void adopt(std::unique_ptr<Object> object);

private:
    friend class Slot;
    struct PtrBody : Body {
        Object* object = nullptr;
    };
    PtrBody* body() const { return reinterpret_cast<PtrBody*>(word() & ~kBody); }
    PtrBody* makeBody();
};

template <class T>
class Ptr final : public GenericPtr {
public:
    explicit Ptr(Object* parent) : GenericPtr(parent, T::kKind) {}
    Ptr(Ptr&&) noexcept = default;

    T* create()
    {
        if (object())
            throwAlreadyCreated();
        auto made = std::make_unique<T>(parent());
        T* raw = made.get();
        adopt(std::move(made));
        return raw;
    }
    Object* createObject() override { return create(); }

    /// The held object; NullOptionalError when absent.
    T& get() const
    {
        Object* held = object();
        if (!held)
            throw NullOptionalError();
        return static_cast<T&>(*held);
    }
    T* pointer() const { return static_cast<T*>(object()); }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

protected:
    std::unique_ptr<Object> make() const override { return std::make_unique<T>(parent()); }
};

/// The elements of a `GenericList` that has had any.
struct ListItems {
    Object* parent = nullptr;
    Token* token = nullptr;
    std::vector<std::unique_ptr<Object>> items;
};

/// A repeated child, in file order; objects keep their addresses as the list grows. Its word is
/// the parent while the list never had an element, else its `ListItems` (made on first use).
class GenericList : public Slot {
public:
    std::size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    Object* at(std::size_t i) const { return items()[i].get(); }
    virtual Object* addObject() = 0;
    void remove(std::size_t i);

    Object* child(std::uint32_t index) override
    {
        const auto& all = items();
        return index < all.size() ? all[index].get() : nullptr;
    }
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

protected:
    GenericList(Object* parent, std::uint16_t elementKind)
        : Slot(parent, (std::uint32_t(elementKind) << 16) | Kind::List)
    {
    }
    GenericList(GenericList&& other) noexcept;
    GenericList(const GenericList&) = delete;
    GenericList& operator=(const GenericList&) = delete;
    ~GenericList() override;

    using Items = std::vector<std::unique_ptr<Object>>;
    const Items& items() const { return isEmptySlot() ? noItems() : body()->items; }
    /// The elements, made on first use.
    Items& itemsToAdd() { return isEmptySlot() ? makeBody()->items : body()->items; }

private:
    friend class Slot;
    static const Items& noItems();
    ListItems* body() const { return reinterpret_cast<ListItems*>(word()); }
    ListItems* makeBody();
};

template <class T>
class List final : public GenericList {
public:
    explicit List(Object* parent) : GenericList(parent, T::kKind) {}

    T* add()
    {
        Items& all = itemsToAdd();
        all.push_back(std::make_unique<T>(parent()));
        return static_cast<T*>(all.back().get());
    }
    Object* addObject() override { return add(); }

    T& operator[](std::size_t i) const { return static_cast<T&>(*items()[i]); }

    /// The first element whose name is exactly the text, or null.
    T* findByName(std::string_view name) const
    {
        for (const auto& item : items())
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
    iterator begin() const { return iterator(items().begin()); }
    iterator end() const { return iterator(items().end()); }
};

class GenericArray : public Node {
public:
    virtual std::size_t size() const = 0;

protected:
    GenericArray(Object* parent, std::uint16_t elementKind)
        : Node(parent, (std::uint32_t(elementKind) << 16) | Kind::Array)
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
