#include "a2l/a2l_object.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "a2l/a2l_arena.h"
#include "a2l/a2l_keywordbase.h"
#include "a2l/a2l_lexer.h"
#include "a2l/a2l_parsecontext.h"
#include "a2l/a2l_token.h"

namespace A2L {

Object::~Object() = default;

void* Object::operator new(std::size_t size)
{
    if (Arena* arena = Arena::current())
        return arena->allocate(size);
    return ::operator new(size);
}

void Object::operator delete(void* pointer) noexcept
{
    // Only a constructor that threw gets here, still in the scope its memory came from.
    if (pointer && !Arena::current())
        ::operator delete(pointer);
}

void Object::operator delete(Object* object, std::destroying_delete_t) noexcept
{
    void* const memory = dynamic_cast<void*>(object);
    const bool inArena = (object->m_bits & (kNodeBit | kArenaBit)) == (kNodeBit | kArenaBit);
    object->~Object();
    if (!inArena)
        ::operator delete(memory);
}

bool Object::madeInArena() { return Arena::current() != nullptr; }

namespace {
// One word before a list's elements says where they live, so they are freed in the right way.
constexpr std::uint64_t kInArena = 0xA2A2A2A2A2A2A2A2ull;
constexpr std::uint64_t kOnHeap = 0x4EA04EA04EA04EA0ull;

void* allocateItems(std::size_t size)
{
    std::uint64_t* header;
    if (Arena* arena = Arena::current()) {
        header = static_cast<std::uint64_t*>(arena->allocate(size + sizeof(std::uint64_t)));
        *header = kInArena;
    } else {
        header = static_cast<std::uint64_t*>(::operator new(size + sizeof(std::uint64_t)));
        *header = kOnHeap;
    }
    return header + 1;
}

void freeItems(void* pointer) noexcept
{
    std::uint64_t* header = static_cast<std::uint64_t*>(pointer) - 1;
    if (*header == kOnHeap)
        ::operator delete(header);
}
} // namespace

const char* Object::textPosition() const
{
    Token* t = ownToken();
    return t ? t->text().data() : nullptr;
}

namespace {

struct Converted {
    std::uint64_t bits = 0; // the strtoll or strtoull result
    bool overflow = false;  // outside 64 bits
};

int baseOf(std::string_view text, Symbol kind)
{
    if (kind == Symbol::hex)
        return 16;
    // A signed hexadecimal number ("-0x10") is lexed as a decimal token.
    if (text.size() > 2 && (text[0] == '-' || text[0] == '+') && text[1] == '0' && text[2] == 'x')
        return 16;
    return 10;
}

Converted convert(std::string_view text, Symbol kind, bool isSigned)
{
    char buf[64];
    const std::size_t n = std::min<std::size_t>(text.size(), 63);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    errno = 0;
    Converted c;
    const int base = baseOf(text, kind);
    if (isSigned)
        c.bits = static_cast<std::uint64_t>(std::strtoll(buf, nullptr, base));
    else
        c.bits = std::strtoull(buf, nullptr, base);
    c.overflow = errno == ERANGE;
    return c;
}

template <class T>
bool fits(const Converted& c, T& out)
{
    if (c.overflow)
        return false;
    if constexpr (std::is_signed_v<T>) {
        const auto v = static_cast<std::int64_t>(c.bits);
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(v);
    } else if constexpr (sizeof(T) == 8) {
        out = static_cast<T>(c.bits);
    } else if constexpr (sizeof(T) == 4) {
        if ((c.bits >> 32) != 0)
            return false;
        out = static_cast<T>(c.bits);
    } else {
        if (c.bits > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(c.bits);
    }
    return true;
}

template <class T>
bool convertFloat(std::string_view text, Symbol kind, T& out, bool& inexact)
{
    char buf[64];
    const std::size_t n = std::min<std::size_t>(text.size(), 63);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    inexact = false;
    if (kind == Symbol::hex) {
        const std::uint64_t v = std::strtoull(buf, nullptr, 16);
        const std::uint64_t limit = sizeof(T) == 4 ? (1ull << 24) : (1ull << 53);
        inexact = v > limit;
        out = static_cast<T>(v);
    } else {
        out = static_cast<T>(std::strtod(buf, nullptr));
    }
    return true;
}

std::string hexDigits(std::uint64_t bits, int digits)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string s = "0x";
    for (int i = digits - 1; i >= 0; --i)
        s.push_back(hex[(bits >> (i * 4)) & 0xF]);
    return s;
}

template <class T>
std::int64_t truncated(T v)
{
    if (!(v == v))
        return 0;
    if (v >= static_cast<T>(9.2e18))
        return std::numeric_limits<std::int64_t>::max();
    if (v <= static_cast<T>(-9.2e18))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

} // namespace

template <class T>
void Integer<T>::parse(ParseContext& context)
{
    Token* t = context.expectNumber();
    if (!t)
        return;
    this->setFormat(t->kind());
    this->setOwnToken(t);
    T v{};
    if (fits<T>(convert(t->text(), t->kind(), std::is_signed_v<T>), v)) {
        this->m_value = v;
    } else {
        context.store(Code::IntegerOutOfRange);
        context.reportSymbol(Code::IntegerOutOfRange);
    }
}

template <class T>
std::string Integer<T>::formatted() const
{
    if (this->format() == Symbol::hex)
        return hexDigits(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(this->m_value)),
                         static_cast<int>(sizeof(T) * 2));
    if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(this->m_value));
    else
        return std::to_string(static_cast<unsigned long long>(this->m_value));
}

template <class T>
void Integer<T>::write(ParseContext& context)
{
    if (Token* t = this->ownToken()) {
        context.placeAfter(t);
        T v{};
        if (fits<T>(convert(t->text(), t->kind(), std::is_signed_v<T>), v) && v == this->m_value)
            return;
        t->replace(this->format(), t->begin(), t->end(), formatted());
        return;
    }
    this->setOwnToken(context.writeToken(this->format(), formatted(), 0));
}

template <class T>
void Float<T>::parse(ParseContext& context)
{
    Token* t = context.expectNumber();
    if (!t)
        return;
    this->setFormat(t->kind());
    this->setOwnToken(t);
    bool inexact = false;
    convertFloat<T>(t->text(), t->kind(), this->m_value, inexact);
    if (inexact)
        context.problemAt(t, Code::InexactFloatConversion);
}

template <class T>
std::string Float<T>::formatted() const
{
    if (this->format() == Symbol::hex) {
        if constexpr (sizeof(T) == 4)
            return hexDigits(static_cast<std::uint64_t>(truncated(this->m_value)) & 0xFFFFFFFFu, 8);
        else
            return hexDigits(static_cast<std::uint64_t>(truncated(this->m_value)), 16);
    }
    // The shortest text that reads back as the same value, so writing loses no digits.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof(buf), this->m_value);
    return std::string(buf, r.ptr);
}

template <class T>
void Float<T>::write(ParseContext& context)
{
    if (Token* t = this->ownToken()) {
        context.placeAfter(t);
        T v{};
        bool inexact = false;
        convertFloat<T>(t->text(), t->kind(), v, inexact);
        if (v == this->m_value)
            return;
        t->replace(this->format(), t->begin(), t->end(), formatted());
        return;
    }
    this->setOwnToken(context.writeToken(this->format(), formatted(), 0));
}

template class Integer<signed char>;
template class Integer<unsigned char>;
template class Integer<short>;
template class Integer<unsigned short>;
template class Integer<int>;
template class Integer<unsigned int>;
template class Integer<long long>;
template class Integer<unsigned long long>;
template class Float<float>;
template class Float<double>;

std::string_view String::text() const
{
    if (m_text && !m_text->empty())
        return *m_text;
    if (Token* t = ownToken())
        return t->text();
    return {};
}

void String::setText(std::string_view text)
{
    m_text = std::make_unique<std::string>(text);
    if (Token* t = ownToken())
        t->setText(text);
}

void String::parse(ParseContext& context)
{
    if (Token* t = context.expect(Symbol::string))
        setOwnToken(t);
}

void String::write(ParseContext& context)
{
    if (Token* t = ownToken()) {
        context.placeAfter(t);
        return;
    }
    setOwnToken(context.writeToken(Symbol::string, m_text ? *m_text : std::string(), separator()));
}

void Identifier::setIdentifier(std::string_view text)
{
    if (!isValidIdentifier(text))
        throw IllegalIdentifierError(std::string(text));
    setText(text);
}

void Identifier::parse(ParseContext& context)
{
    if (Token* t = context.expect(Symbol::ident))
        setOwnToken(t);
}

void Identifier::write(ParseContext& context)
{
    if (Token* t = ownToken()) {
        context.placeAfter(t);
        return;
    }
    if (!m_text || m_text->empty())
        throw IllegalIdentifierError(std::string());
    setOwnToken(context.writeToken(Symbol::ident, *m_text, separator()));
}

Object* Object::parent() const
{
    return isSlot() ? static_cast<const Slot*>(this)->slotParent() : static_cast<const Node*>(this)->m_parent;
}

Token* Object::ownToken() const
{
    return isSlot() ? static_cast<const Slot*>(this)->slotToken() : static_cast<const Node*>(this)->m_token;
}

void Object::setOwnToken(Token* token)
{
    if (isSlot())
        static_cast<Slot*>(this)->setSlotToken(token);
    else
        static_cast<Node*>(this)->m_token = token;
}

void Slot::throwBadSlot(const char* what) { throw InternalError(what); }

Object* Slot::slotParent() const
{
    if (isEmptySlot())
        return emptyParent();
    if (kind() == Kind::List)
        return static_cast<const GenericList*>(this)->body()->parent;
    if (word() & kBody)
        return static_cast<const GenericPtr*>(this)->body()->parent;
    // The held object was made with the slot's parent.
    return reinterpret_cast<const Object*>(word())->parent();
}

Token* Slot::slotToken() const
{
    if (isEmptySlot())
        return nullptr;
    if (kind() == Kind::List)
        return static_cast<const GenericList*>(this)->body()->token;
    if (word() & kBody)
        return static_cast<const GenericPtr*>(this)->body()->token;
    return nullptr;
}

void Slot::setSlotToken(Token* token)
{
    if (kind() == Kind::List) {
        auto* list = static_cast<GenericList*>(this);
        if (!token && isEmptySlot())
            return;
        (isEmptySlot() ? list->makeBody() : list->body())->token = token;
        return;
    }
    auto* ptr = static_cast<GenericPtr*>(this);
    if (!token && !(word() & kBody))
        return;
    ((word() & kBody) ? ptr->body() : ptr->makeBody())->token = token;
}

GenericPtr::GenericPtr(GenericPtr&& other) noexcept : Slot(other)
{
    other.setWord(reinterpret_cast<std::uintptr_t>(other.parent()) | kEmpty);
}

GenericPtr::~GenericPtr()
{
    if (word() & kEmpty)
        return;
    if (word() & kBody) {
        PtrBody* b = body();
        delete b->object;
        delete b;
        return;
    }
    delete reinterpret_cast<Object*>(word());
}

Object* GenericPtr::object() const
{
    if (word() & kEmpty)
        return nullptr;
    if (word() & kBody)
        return body()->object;
    return reinterpret_cast<Object*>(word());
}

GenericPtr::PtrBody* GenericPtr::makeBody()
{
    auto* b = new PtrBody;
    b->parent = parent();
    b->object = object();
    setWord(reinterpret_cast<std::uintptr_t>(b) | kBody);
    return b;
}

void GenericPtr::adopt(std::unique_ptr<Object> made)
{
    if (word() & kBody) {
        body()->object = made.release();
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(made.get());
    if (static_cast<std::uint64_t>(address) & ~kAddressBits) {
        // Never for memory from operator new; a body keeps the object instead of the word.
        makeBody()->object = made.release();
        return;
    }
    setWord(address);
    made.release();
}

void GenericPtr::reset()
{
    if (word() & kEmpty)
        return;
    if (word() & kBody) {
        PtrBody* b = body();
        Object* held = b->object;
        b->object = nullptr;
        delete held;
        return;
    }
    Object* held = reinterpret_cast<Object*>(word());
    setWord(reinterpret_cast<std::uintptr_t>(held->parent()) | kEmpty);
    delete held;
}

void GenericPtr::throwAlreadyCreated() const
{
    throw ObjectAlreadyCreatedError(std::string(keywordName(*this)));
}

void GenericPtr::parse(ParseContext& context)
{
    if (object()) {
        context.store(Code::ObjectAlreadyCreated);
        context.reportSymbol(Code::ObjectAlreadyCreated);
        const std::unique_ptr<Object> discarded = make();
        discarded->parse(context);
        return;
    }
    createObject()->parse(context);
}

void GenericPtr::write(ParseContext& context)
{
    if (Object* held = object())
        held->write(context);
}

GenericList::GenericList(GenericList&& other) noexcept : Slot(other)
{
    other.setWord(reinterpret_cast<std::uintptr_t>(other.parent()) | kEmpty);
}

GenericList::~GenericList()
{
    if (isEmptySlot())
        return;
    ListItems* b = body();
    b->~ListItems();
    freeItems(b);
}

const GenericList::Items& GenericList::noItems()
{
    static const Items none;
    return none;
}

ListItems* GenericList::makeBody()
{
    // In the description's arena while it is parsed, like the elements.
    Object* const owner = emptyParent();
    auto* b = new (allocateItems(sizeof(ListItems))) ListItems;
    b->parent = owner;
    setWord(reinterpret_cast<std::uintptr_t>(b));
    return b;
}

void GenericList::remove(std::size_t i)
{
    if (isEmptySlot())
        return;
    Items& all = body()->items;
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
}

void GenericList::parse(ParseContext& context) { addObject()->parse(context); }

void GenericList::write(ParseContext& context)
{
    for (const auto& item : items()) {
        if (!item)
            throw NullOptionalError();
        item->write(context);
    }
}

void GenericArray::separateItem(ParseContext& context, bool last) { context.setSeparator(last ? 0 : 1); }

} // namespace A2L
