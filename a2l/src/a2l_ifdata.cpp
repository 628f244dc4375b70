#include "a2l/a2l_ifdata.h"

#include <cstdlib>
#include <cstring>

#include "a2l/a2l_keywords.h"
#include "a2l/a2l_parsecontext.h"
#include "a2l/a2l_token.h"

namespace A2L {

namespace {

// Numbers of a generic block: doubles for decimal texts with a point or an exponent, otherwise
// the narrowest of unsigned 32, unsigned 64, signed 32 and signed 64 bits that holds the value.
std::unique_ptr<Object> makeNumber(Object* parent, const Token& t)
{
    const std::string_view text = t.text();
    if (t.kind() == Symbol::decimal && text.find_first_of(".eE") != std::string_view::npos)
        return std::make_unique<Float<double>>(parent);
    const bool negative = !text.empty() && text[0] == '-';
    const std::int64_t v = toInt64(text, 0);
    if (!negative) {
        if (v >= 0 && static_cast<std::uint64_t>(v) <= 4294967295ull)
            return std::make_unique<Integer<unsigned int>>(parent);
        return std::make_unique<Integer<unsigned long long>>(parent);
    }
    if (v >= -2147483647ll)
        return std::make_unique<Integer<int>>(parent);
    return std::make_unique<Integer<long long>>(parent);
}

} // namespace

Object* DynamicBlock::child(std::uint32_t index)
{
    if (index == 0)
        return &name;
    return item(index - 1);
}

void DynamicBlock::parse(ParseContext& c)
{
    if (Token* begin = c.expect(Symbol::begin))
        setOwnToken(begin);
    c.skip();
    if (!c.isKind(Symbol::ident))
        c.expect(Symbol::ident);
    else
        name.parse(c);
    parseContents(c);
    c.expect(Symbol::end);
    c.expectIdent(name.text());
}

void DynamicBlock::parseContents(ParseContext& c)
{
    for (;;) {
        c.skip();
        Token* t = c.current();
        if (!t || t->kind() == Symbol::end)
            return;
        std::unique_ptr<Object> item;
        switch (t->kind()) {
        case Symbol::begin: item = std::make_unique<DynamicBlock>(this); break;
        case Symbol::ident: item = std::make_unique<Identifier>(this); break;
        case Symbol::string: item = std::make_unique<String>(this); break;
        case Symbol::decimal:
        case Symbol::hex: item = makeNumber(this, *t); break;
        default:
            // Punctuation has no place in a generic block: report it and read on after it.
            c.problemAt(t, Code::UnexpectedSymbol);
            c.take();
            continue;
        }
        item->parse(c);
        items.push_back(std::move(item));
        if (c.current() == t) // nothing could be read: do not meet the token again
            c.take();
    }
}

void DynamicBlock::writeItems(ParseContext& c)
{
    for (const auto& item : items)
        item->write(c);
}

void DynamicBlock::write(ParseContext& c)
{
    c.writeBegin(*this, name.text());
    writeItems(c);
    c.writeEnd(name.text(), this);
}

DynamicBlock* DynamicBlock::findBlock(std::string_view wanted) const
{
    for (const auto& item : items)
        if (item->kind() == Kind::DynamicBlock && static_cast<DynamicBlock&>(*item).name.text() == wanted)
            return static_cast<DynamicBlock*>(item.get());
    return nullptr;
}

Identifier* DynamicBlock::asIdentifier(std::size_t index) const
{
    Object* o = item(index);
    return o && o->kind() == Kind::Identifier ? static_cast<Identifier*>(o) : nullptr;
}

DynamicBlock* DynamicBlock::asBlock(std::size_t index) const
{
    Object* o = item(index);
    return o && o->kind() == Kind::DynamicBlock ? static_cast<DynamicBlock*>(o) : nullptr;
}

Enum::Enum(Object* parent, const EnumClass* enumClass, std::string className)
    : EnumBase(parent, plainKind(kKind)), m_className(std::move(className)), m_class(enumClass)
{
    if (m_class && m_className.empty())
        m_className = m_class->name();
}

std::string_view Enum::tokenText() const { return ownToken() ? ownToken()->text() : std::string_view(); }

void Enum::parse(ParseContext& c)
{
    if (!m_class)
        m_class = c.tokens().findEnumClass(m_className);
    c.skip();
    if (!c.isKind(Symbol::ident)) {
        if (!m_class)
            c.problemAt(c.current(), Code::EnumClassNotDefined);
        return;
    }
    Token* t = c.take();
    setOwnToken(t);
    if (!m_class) {
        c.problem(Code::EnumClassNotDefined, m_className);
        return;
    }
    m_value = m_class->find(t->text());
    if (!m_value)
        c.problem(Code::InvalidEnumIdentifier, m_className + "::" + std::string(t->text()));
}

std::string_view Enum::valueName() const
{
    if (!m_class)
        throw EnumClassNotDefinedError(m_className);
    if (!m_value)
        throw EnumInvalidIdentifierError(std::string(tokenText()));
    for (const auto& [n, v] : m_class->entries())
        if (v == *m_value)
            return n;
    return tokenText();
}

void Enum::write(ParseContext& c)
{
    if (Token* t = ownToken()) {
        c.placeAfter(t);
        return;
    }
    setOwnToken(c.writeToken(Symbol::ident, valueName(), separator()));
}

AmlInstance::AmlInstance(Object* parent, AmlClass* def)
    : Node(parent, plainKind(kKind)), definition(def)
{
    if (def) {
        amlKind = def->amlKind();
        name = std::string(def->tag.text());
    }
}

Object* AmlInstance::child(std::uint32_t index)
{
    if (children.empty())
        return index == 0 ? value.get() : nullptr;
    return index < children.size() ? children[index].get() : nullptr;
}

void AmlInstance::parse(ParseContext&) { throw InternalError("Not implemented"); }

AmlInstance* AmlInstance::addChild(AmlClass* def)
{
    children.push_back(std::make_unique<AmlInstance>(this, def));
    return children.back().get();
}

void AmlInstance::write(ParseContext& c)
{
    if (amlKind == AmlClass::BlockKind)
        c.writeBegin(*this, name);
    else if (amlKind == AmlClass::Tag)
        c.writeTag(*this, name);
    if (value)
        value->write(c);
    for (const auto& child : children)
        child->write(c);
    if (amlKind == AmlClass::BlockKind)
        c.writeEnd(name, this);
    else if (amlKind == AmlClass::Tag)
        c.dedent();
}

IF_DATA::IF_DATA(Object* parent) : Block(parent, plainKind(kKind)), typed(this, nullptr), generic(this) {}

IF_DATA::~IF_DATA() = default;

std::string_view IF_DATA::name() const
{
    if (Identifier* id = generic.asIdentifier(0))
        return id->text();
    if (typed.definition)
        return typed.definition->tag.text();
    return {};
}

Object* IF_DATA::child(std::uint32_t index)
{
    if (!generic.name.text().empty() || !generic.items.empty())
        return generic.child(index);
    return typed.child(index);
}

void IF_DATA::parse(ParseContext& c)
{
    if (Token* begin = c.beginBlock("IF_DATA"))
        setOwnToken(begin);
    if (!c.tokens().a2mlOption()) {
        m_generic = true;
        generic.parseContents(c);
        c.skipBlock("IF_DATA");
        c.endBlock("IF_DATA");
        return;
    }
    m_generic = false;
    const Object* module = parent();
    while (module && module->kind() != MODULE::kKind)
        module = module->parent();
    const A2ML* a2ml = module ? static_cast<const MODULE*>(module)->A2ML.pointer() : nullptr;
    if (!a2ml) {
        c.problemAt(c.current(), Code::IgnoredIfData);
        m_generic = true;
        m_skipped = true;
        c.skipBlock("IF_DATA");
    } else if (AmlBlock* def = a2ml->ifDataDefinition()) {
        typed.definition = def;
        typed.amlKind = def->amlKind();
        typed.name = std::string(def->tag.text());
        if (AmlClass* t = def->memberType())
            t->parseInstance(*typed.addChild(t), c);
    } else {
        c.problem(Code::UndeclaredAmlIdentifier, "IF_DATA");
    }
    c.endBlock("IF_DATA");
}

void IF_DATA::write(ParseContext& c)
{
    c.writeBegin(*this, "IF_DATA");
    c.setSeparator(1);
    if (m_skipped) {
        c.skipBlock("IF_DATA");
    } else if (m_generic) {
        generic.writeItems(c);
    } else {
        for (const auto& child : typed.children)
            child->write(c);
    }
    c.writeEnd("IF_DATA", this);
}

} // namespace A2L
