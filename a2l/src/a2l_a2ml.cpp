#include "a2l/a2l_a2ml.h"

#include <algorithm>

#include "a2l/a2l_ifdata.h"
#include "a2l/a2l_parsecontext.h"
#include "a2l/a2l_token.h"

namespace A2L {

std::optional<int> EnumClass::find(std::string_view name) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                     [](const auto& e, std::string_view n) { return e.first < n; });
    if (it != m_entries.end() && it->first == name)
        return it->second;
    return std::nullopt;
}

void EnumClass::insert(const std::string& name, int value)
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                     [](const auto& e, const std::string& n) { return e.first < n; });
    if (it != m_entries.end() && it->first == name)
        return;
    m_entries.emplace(it, name, value);
}

const char* AmlClass::nameOf(int kind)
{
    static const char* const names[] = {"root", "block", "struct", "taggedstruct", "taggedunion", "enum",
                                        "value", "char[]", "tag", "list", "array"};
    return kind >= 0 && kind <= 10 ? names[kind] : "undefined";
}

AmlClass::AmlClass(Object* parent, int amlKind)
    : Node(parent, plainKind(kKind)), tag(this), name(this), m_amlKind(amlKind)
{
}

Object* AmlClass::child(std::uint32_t index)
{
    if (index == 0)
        return &tag;
    if (index == 1)
        return &name;
    return index - 2 < members.size() ? members[index - 2].get() : nullptr;
}

Object* AmlEnumerator::child(std::uint32_t index)
{
    const std::size_t n = entries.size() * 2;
    if (index < n)
        return index % 2 == 0 ? static_cast<Object*>(&entries[index / 2]->name)
                              : static_cast<Object*>(&entries[index / 2]->value);
    index -= static_cast<std::uint32_t>(n);
    return AmlClass::child(index);
}

Object* AmlArray::child(std::uint32_t index)
{
    if (index == 0)
        return &count;
    return AmlClass::child(index - 1);
}

void AmlClass::parse(ParseContext&) { throw InternalError("Not implemented"); }

void AmlEnumerator::build()
{
    enumClass = std::make_unique<EnumClass>(std::string(name.text()));
    int next = 0;
    for (const auto& e : entries) {
        const int v = e->hasValue ? e->value.value() : next;
        enumClass->insert(std::string(e->name.text()), v);
        next = v + 1;
    }
}

namespace {

// Declarations nest through braces and parentheses, instances through the declarations and the
// uses by name; past this depth a description is refused rather than read by deeper recursion.
constexpr int kMaxAmlDepth = 128;

struct DepthGuard {
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    bool tooDeep() const { return m_depth > kMaxAmlDepth; }
    int& m_depth;
};

thread_local int t_instanceDepth = 0;

bool isKeyword(ParseContext& c, std::string_view word)
{
    return c.isIdent() && c.current()->text() == word;
}

class DeclarationParser {
public:
    DeclarationParser(ParseContext& context, AmlClass& root) : c(context), scope(&root) {}

    bool declarations(AmlRoot& root)
    {
        int count = 0;
        while (c.current()) {
            c.skip();
            const std::size_t before = root.members.size();
            if (!type() && !blockDefinition())
                break;
            (void)before;
            ++count;
            if (!c.expect(Symbol::semicolon))
                return false;
            if (failed)
                return false;
        }
        if (count == 0) {
            c.problemAt(c.current(), Code::ExpectedA2mlDeclaration);
            return false;
        }
        c.skip();
        if (!c.isKind(Symbol::end)) {
            c.expect(Symbol::end);
            return false;
        }
        return !failed;
    }

private:
    template <class T>
    T* create(Token* own)
    {
        auto object = std::make_unique<T>(scope);
        T* raw = object.get();
        raw->scope = scope;
        raw->setOwnToken(own);
        scope->members.push_back(std::move(object));
        return raw;
    }

    void unexpected()
    {
        failed = true;
        c.problem(Code::UnexpectedSymbol, to_string(c.current() ? c.current()->kind() : Symbol::end));
    }

    // The class kinds by keyword; a predefined type carries its keyword as its name.
    AmlClass* type()
    {
        DepthGuard guard(depth);
        if (guard.tooDeep()) {
            failed = true;
            c.problem(Code::SyntaxError, "A2ML declarations nested too deeply");
            return nullptr;
        }
        if (isKeyword(c, "struct"))
            return compound<AmlStruct>(AmlClass::StructKind);
        if (isKeyword(c, "taggedstruct"))
            return compound<AmlTaggedStruct>(AmlClass::TaggedStruct);
        if (isKeyword(c, "taggedunion"))
            return compound<AmlTaggedUnion>(AmlClass::TaggedUnion);
        if (isKeyword(c, "enum"))
            return compound<AmlEnumerator>(AmlClass::EnumKind);
        return predefined();
    }

    AmlClass* predefined()
    {
        if (!c.isIdent())
            return nullptr;
        const std::string_view w = c.current()->text();
        AmlClass* t = nullptr;
        Token* own = c.current();
        if (w == "char")
            t = create<AmlValue<Integer<signed char>>>(own);
        else if (w == "int")
            t = create<AmlValue<Integer<short>>>(own);
        else if (w == "long")
            t = create<AmlValue<Integer<int>>>(own);
        else if (w == "int64")
            t = create<AmlValue<Integer<long long>>>(own);
        else if (w == "uchar")
            t = create<AmlValue<Integer<unsigned char>>>(own);
        else if (w == "uint")
            t = create<AmlValue<Integer<unsigned short>>>(own);
        else if (w == "ulong")
            t = create<AmlValue<Integer<unsigned int>>>(own);
        else if (w == "uint64")
            t = create<AmlValue<Integer<unsigned long long>>>(own);
        else if (w == "float")
            t = create<AmlValue<Float<float>>>(own);
        else if (w == "double")
            t = create<AmlValue<Float<double>>>(own);
        if (t)
            t->name.parse(c);
        return t;
    }

    template <class T>
    AmlClass* compound(int kind)
    {
        T* t = create<T>(c.take());
        AmlClass* const outer = scope;
        scope = t;
        if (c.isIdent())
            t->name.parse(c);
        c.skip();
        if (c.isKind(Symbol::lbrace)) {
            c.take();
            if constexpr (std::is_same_v<T, AmlEnumerator>)
                enumBody(*t);
            else if constexpr (std::is_same_v<T, AmlStruct>)
                structBody();
            else
                taggedBody();
            c.expect(Symbol::rbrace);
        } else if (t->name.text().empty()) {
            c.expect(Symbol::lbrace);
            failed = true;
        } else {
            t->reference = lookup(outer, t, kind, t->name.text());
            if (!t->reference)
                c.problem(Code::UndeclaredAmlIdentifier,
                          std::string(AmlClass::nameOf(kind)) + " " + std::string(t->name.text()));
        }
        scope = outer;
        return t;
    }

    static AmlClass* lookup(AmlClass* from, const AmlClass* self, int kind, std::string_view name)
    {
        for (AmlClass* s = from; s; s = s->scope)
            for (const auto& m : s->members)
                if (m.get() != self && m->amlKind() == kind && m->hasBody() && m->name.text() == name)
                    return m.get();
        return nullptr;
    }

    void structBody()
    {
        int n = 0;
        while (!failed && c.current()) {
            c.skip();
            AmlClass* t = type();
            if (!t)
                break;
            arraySpecifiers(t);
            ++n;
            if (!c.expect(Symbol::semicolon)) {
                failed = true;
                return;
            }
        }
        if (n == 0 && !failed)
            unexpected();
    }

    void taggedBody()
    {
        int n = 0;
        while (!failed && c.current() && taggedMember()) {
            ++n;
            if (!c.expect(Symbol::semicolon)) {
                failed = true;
                return;
            }
        }
        if (n == 0 && !failed)
            unexpected();
    }

    bool taggedMember()
    {
        DepthGuard guard(depth);
        if (guard.tooDeep()) {
            failed = true;
            c.problem(Code::SyntaxError, "A2ML declarations nested too deeply");
            return false;
        }
        c.skip();
        if (c.isKind(Symbol::lparen)) {
            AmlList* list = create<AmlList>(c.take());
            AmlClass* const outer = scope;
            scope = list;
            c.skip();
            AmlClass* element = blockDefinition();
            if (!element)
                element = taggedDefinition();
            scope = outer;
            if (!element) {
                unexpected();
                return false;
            }
            list->tag.setText(element->tag.text());
            c.expect(Symbol::rparen);
            c.expect(Symbol::star);
            return true;
        }
        return blockDefinition() || taggedDefinition();
    }

    AmlClass* blockDefinition()
    {
        if (!isKeyword(c, "block"))
            return nullptr;
        AmlBlock* b = create<AmlBlock>(c.take());
        AmlClass* const outer = scope;
        scope = b;
        b->tag.parse(c);
        if (!memberType())
            unexpected();
        scope = outer;
        return b;
    }

    AmlClass* taggedDefinition()
    {
        c.skip();
        if (!c.isKind(Symbol::string))
            return nullptr;
        AmlTagged* t = create<AmlTagged>(c.current());
        t->tag.parse(c);
        AmlClass* const outer = scope;
        scope = t;
        memberType();
        scope = outer;
        return t;
    }

    AmlClass* memberType()
    {
        c.skip();
        if (c.isKind(Symbol::lparen)) {
            AmlList* list = create<AmlList>(c.take());
            AmlClass* const outer = scope;
            scope = list;
            AmlClass* t = type();
            if (t)
                arraySpecifiers(t);
            scope = outer;
            if (!t) {
                unexpected();
                return list;
            }
            c.expect(Symbol::rparen);
            c.expect(Symbol::star);
            return list;
        }
        AmlClass* t = type();
        if (t)
            arraySpecifiers(t);
        return t;
    }

    void enumBody(AmlEnumerator& e)
    {
        if (!enumerator(e)) {
            c.expect(Symbol::string);
            failed = true;
            return;
        }
        while (c.accept(Symbol::comma))
            if (!enumerator(e)) {
                c.expect(Symbol::string);
                failed = true;
                return;
            }
        e.build();
    }

    bool enumerator(AmlEnumerator& e)
    {
        c.skip();
        if (!c.isKind(Symbol::string))
            return false;
        auto entry = std::make_unique<AmlEnumerator::Entry>(&e);
        entry->name.parse(c);
        if (c.accept(Symbol::equals)) {
            entry->value.parse(c);
            entry->hasValue = true;
        }
        e.entries.push_back(std::move(entry));
        return true;
    }

    // The last specifier is the outermost array; char with a count is a string type.
    void arraySpecifiers(AmlClass*& t)
    {
        for (;;) {
            c.skip();
            if (!c.isKind(Symbol::lbracket))
                return;
            Token* bracket = c.take();
            AmlClass* owner = t->scope;
            Integer<unsigned int> n(nullptr);
            n.parse(c);
            Token* number = n.ownToken();
            c.expect(Symbol::rbracket);
            auto it = std::find_if(owner->members.begin(), owner->members.end(),
                                   [&](const auto& m) { return m.get() == t; });
            if (it == owner->members.end())
                return;
            if (t->amlKind() == AmlClass::Value && t->name.text() == "char") {
                auto s = std::make_unique<AmlString>(owner);
                s->scope = owner;
                s->setOwnToken(t->ownToken());
                s->name.setOwnToken(t->name.ownToken());
                s->maxLength = static_cast<int>(n.value());
                s->lengthToken = number;
                t = s.get();
                *it = std::move(s);
                continue;
            }
            auto a = std::make_unique<AmlArray>(owner);
            a->scope = owner;
            a->setOwnToken(bracket);
            a->count.setValue(n.value());
            a->count.setOwnToken(number);
            a->count.setFormat(number ? number->kind() : Symbol::decimal);
            std::unique_ptr<AmlClass> inner = std::move(*it);
            inner->scope = a.get();
            a->members.push_back(std::move(inner));
            t = a.get();
            *it = std::move(a);
        }
    }

    ParseContext& c;
    AmlClass* scope;
    int depth = 0;
    bool failed = false;
};

} // namespace

bool AmlRoot::parseInstance(AmlInstance&, ParseContext&) { throw InternalError("AmlRoot::parse unexpected"); }

bool AmlClass::readTaggedMember(AmlInstance& instance, ParseContext& c)
{
    const std::string_view peeked = c.peekBlockName();
    AmlClass* member = nullptr;
    for (const auto& m : members)
        if (m->tag.text() == peeked && !peeked.empty()) {
            member = m.get();
            break;
        }
    if (!member)
        return false;
    const auto blockLike = [](const AmlClass* m) {
        while (m && m->amlKind() == ListKind)
            m = m->memberType();
        return m && m->amlKind() == BlockKind;
    };
    bool wrapped = false;
    if (blockLike(member)) {
        if (!c.isKind(Symbol::begin)) {
            c.expect(Symbol::begin);
            return false;
        }
    } else if (c.isKind(Symbol::begin)) {
        c.take();
        wrapped = true;
    }
    AmlInstance* child = instance.addChild(member);
    const bool ok = member->parseInstance(*child, c);
    if (wrapped)
        c.endBlock(member->tag.text());
    return ok;
}

bool AmlClass::parseInstance(AmlInstance& instance, ParseContext& c)
{
    DepthGuard guard(t_instanceDepth);
    if (guard.tooDeep())
        return false;
    if (reference && !hasBody())
        return reference->parseInstance(instance, c);
    switch (m_amlKind) {
    case Value: {
        c.skip();
        if (!c.isNumber())
            return false;
        instance.value = static_cast<AmlValueBase*>(this)->makeValue(&instance);
        instance.setOwnToken(c.current());
        instance.value->parse(c);
        return true;
    }
    case CharArray: {
        c.skip();
        if (!c.isKind(Symbol::string))
            return false;
        auto s = std::make_unique<String>(&instance);
        s->parse(c);
        const int max = static_cast<AmlString*>(this)->maxLength;
        if (static_cast<int>(s->text().size()) > max)
            c.problem(Code::StringTooLong, "max: " + std::to_string(max));
        instance.value = std::move(s);
        return true;
    }
    case EnumKind: {
        c.skip();
        if (!c.isKind(Symbol::ident))
            return false;
        auto* e = static_cast<AmlEnumerator*>(this);
        auto value = std::make_unique<Enum>(&instance, e->enumClass.get(), std::string(name.text()));
        value->parse(c);
        instance.value = std::move(value);
        return true;
    }
    case ArrayKind: {
        const unsigned n = static_cast<AmlArray*>(this)->count.value();
        AmlClass* element = memberType();
        if (!element)
            return false;
        for (unsigned i = 0; i < n; ++i)
            if (!element->parseInstance(*instance.addChild(element), c))
                return false;
        return true;
    }
    case ListKind: {
        AmlClass* element = memberType();
        if (!element)
            return false;
        std::size_t read = 0;
        for (;;) {
            Token* before = c.current();
            if (!element->parseInstance(*instance.addChild(element), c) || c.current() == before) {
                instance.children.pop_back();
                break;
            }
            ++read;
        }
        return read > 0;
    }
    case Tag: {
        c.skip();
        if (!c.isKind(Symbol::ident) || c.current()->text() != tag.text())
            return false;
        instance.setOwnToken(c.take());
        AmlClass* t = memberType();
        if (!t)
            return true;
        return t->parseInstance(*instance.addChild(t), c);
    }
    case TaggedUnion:
        return readTaggedMember(instance, c);
    case TaggedStruct:
        for (;;) {
            Token* before = c.current();
            if (!readTaggedMember(instance, c) || c.current() == before)
                break;
        }
        return true;
    case StructKind:
        for (const auto& m : members)
            if (!m->parseInstance(*instance.addChild(m.get()), c))
                return false;
        return true;
    case BlockKind: {
        c.skip();
        if (!c.current())
            return false;
        if (!c.isKind(Symbol::begin))
            return false;
        Token* begin = c.current();
        Token* n = begin->next();
        while (n && isIgnorable(n->kind()))
            n = n->next();
        if (!n) {
            c.expect(Symbol::begin);
            c.expect(Symbol::ident);
            return false;
        }
        if (n->kind() != Symbol::ident || n->text() != tag.text())
            return false;
        c.take();
        c.expectIdent(tag.text());
        instance.setOwnToken(begin);
        bool ok = true;
        if (AmlClass* t = memberType())
            ok = t->parseInstance(*instance.addChild(t), c);
        return c.endBlock(tag.text()) != nullptr && ok;
    }
    default:
        return false;
    }
}

void AmlClass::writeMembers(ParseContext& c, bool semicolons)
{
    for (const auto& m : members) {
        m->write(c);
        if (semicolons) {
            c.setSeparator(2);
            c.writeSymbol(Symbol::semicolon);
        }
    }
}

void AmlClass::write(ParseContext& c)
{
    const auto keyword = [&](std::string_view word) {
        if (Token* t = ownToken())
            c.placeAfter(t);
        else
            setOwnToken(c.writeText(word));
    };
    switch (m_amlKind) {
    case Root:
        writeMembers(c, true);
        return;
    case Value:
        if (!name.ownToken() && name.text().empty())
            return;
        name.write(c);
        return;
    case CharArray: {
        auto* s = static_cast<AmlString*>(this);
        keyword("char");
        c.setSeparator(2);
        c.writeSymbol(Symbol::lbracket);
        if (s->lengthToken)
            c.placeAfter(s->lengthToken);
        else
            s->lengthToken = c.writeToken(Symbol::decimal, std::to_string(s->maxLength), 2);
        c.setSeparator(2);
        c.writeSymbol(Symbol::rbracket);
        return;
    }
    case ArrayKind: {
        if (AmlClass* t = memberType())
            t->write(c);
        c.setSeparator(2);
        c.writeSymbol(Symbol::lbracket);
        c.setSeparator(2);
        static_cast<AmlArray*>(this)->count.write(c);
        c.setSeparator(2);
        c.writeSymbol(Symbol::rbracket);
        return;
    }
    case BlockKind:
        keyword("block");
        c.setSeparator(1);
        tag.write(c);
        c.setSeparator(1);
        if (AmlClass* t = memberType())
            t->write(c);
        return;
    case StructKind:
    case TaggedStruct:
    case TaggedUnion:
    case EnumKind: {
        const char* word = m_amlKind == StructKind     ? "struct"
                           : m_amlKind == TaggedStruct ? "taggedstruct"
                           : m_amlKind == TaggedUnion  ? "taggedunion"
                                                       : "enum";
        if (!hasBody()) {
            keyword(word);
            c.setSeparator(1);
            name.write(c);
            return;
        }
        c.writeAmlHeader(*this, word, name);
        if (m_amlKind == EnumKind) {
            auto* e = static_cast<AmlEnumerator*>(this);
            bool firstEntry = true;
            for (const auto& entry : e->entries) {
                if (!firstEntry) {
                    c.setSeparator(2);
                    c.writeSymbol(Symbol::comma);
                }
                firstEntry = false;
                entry->name.write(c);
                if (entry->hasValue) {
                    c.setSeparator(1);
                    c.writeSymbol(Symbol::equals);
                    c.setSeparator(1);
                    entry->value.write(c);
                } else if (Token* stale = entry->value.ownToken()) {
                    // A value given up since the last parse goes with its token.
                    c.tokens().remove(stale);
                    entry->value.setOwnToken(nullptr);
                }
            }
        } else {
            writeMembers(c, true);
        }
        c.writeCloseBrace();
        return;
    }
    case Tag:
        tag.write(c);
        if (AmlClass* t = memberType()) {
            c.setSeparator(1);
            t->write(c);
        }
        return;
    case ListKind:
        keyword("(");
        c.setSeparator(2);
        if (AmlClass* t = memberType())
            t->write(c);
        c.setSeparator(2);
        c.writeSymbol(Symbol::rparen);
        c.setSeparator(2);
        c.writeSymbol(Symbol::star);
        return;
    default:
        throw InternalError("Unhandled class kind");
    }
}

A2ML::A2ML(Object* parent) : Block(parent, plainKind(kKind)), root(this) {}

A2ML::~A2ML() = default;

void A2ML::parse(ParseContext& context)
{
    if (Token* begin = context.beginBlock("A2ML"))
        setOwnToken(begin);
    if (context.tokens().a2mlOption()) {
        DeclarationParser parser(context, root);
        const bool ok = parser.declarations(root);
        // Declarations that could not be read keep their tokens as they are on write.
        m_skipped = !ok;
        if (ok) {
            for (const auto& m : root.members)
                if (m->amlKind() == AmlClass::BlockKind && m->tag.text() == "IF_DATA") {
                    m_ifData = static_cast<AmlBlock*>(m.get());
                    break;
                }
        }
        // The enumerations become known to the file by name as well.
        std::vector<AmlClass*> pending{&root};
        while (!pending.empty()) {
            AmlClass* k = pending.back();
            pending.pop_back();
            if (k->amlKind() == AmlClass::EnumKind) {
                auto* e = static_cast<AmlEnumerator*>(k);
                if (e->enumClass && !e->name.text().empty()) {
                    EnumClass& reg = context.tokens().enumClass(std::string(e->name.text()));
                    for (const auto& [n, v] : e->enumClass->entries())
                        reg.insert(n, v);
                }
            }
            for (const auto& m : k->members)
                pending.push_back(m.get());
        }
        context.skipBlock("A2ML");
    } else {
        m_skipped = true;
        context.skipBlock("A2ML");
    }
    context.endBlock("A2ML");
}

void A2ML::write(ParseContext& context)
{
    context.writeBegin(*this, "A2ML");
    if (m_skipped)
        context.skipBlock("A2ML");
    else
        root.write(context);
    context.writeEnd("A2ML", this);
}

} // namespace A2L
