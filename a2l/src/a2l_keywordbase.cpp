#include "a2l/a2l_keywordbase.h"

#include "a2l/a2l_object.h"
#include "a2l/a2l_parsecontext.h"
#include "a2l/a2l_token.h"

namespace A2L {

extern const std::string_view kSimpleKeywordNames[];
extern const std::string_view kBlockKeywordNames[];
extern const std::size_t kSimpleKeywordCount;
extern const std::size_t kBlockKeywordCount;

std::string_view keywordName(std::uint16_t kind)
{
    if (kind >= 0x4001 && kind < 0x4001 + kSimpleKeywordCount)
        return kSimpleKeywordNames[kind - 0x4001];
    if (kind >= 0x5001 && kind < 0x5001 + kBlockKeywordCount)
        return kBlockKeywordNames[kind - 0x5001];
    return {};
}

std::string_view keywordName(const Object& object)
{
    const std::uint16_t kind = object.kind();
    return keywordName(Kind::isWrapper(kind) ? object.elementKind() : kind);
}

namespace {

enum class RunKind { ident, number, string };

RunKind runKindOf(std::uint16_t element)
{
    if (element == Kind::Identifier || element == 0x3005)
        return RunKind::ident;
    if (element == Kind::String)
        return RunKind::string;
    return RunKind::number;
}

// A run of identifiers inside a block ends at a sub-keyword of that block, so that
// "/begin VAR_CRITERION c "" A B VAR_MEASUREMENT m /end VAR_CRITERION" keeps its sub-keyword.
void parseRun(ParseContext& context, GenericList& list, const KeywordInfo& info)
{
    const RunKind kind = runKindOf(list.elementKind());
    for (;;) {
        context.skip();
        const bool more = kind == RunKind::ident    ? context.isKind(Symbol::ident)
                          : kind == RunKind::string ? context.isKind(Symbol::string)
                                                    : context.isNumber();
        if (!more)
            return;
        if (kind == RunKind::ident && info.subCount > 0 &&
            indexIn(info.subNames, info.subCount, context.current()->text()) >= 0)
            return;
        list.addObject()->parse(context);
    }
}

void parseParameters(ParseContext& context, Object& object, const KeywordInfo& info)
{
    for (std::uint32_t i = 0; i < info.paramCount; ++i) {
        Object* p = object.child(i);
        if (p->kind() == Kind::List)
            parseRun(context, static_cast<GenericList&>(*p), info);
        else
            p->parse(context);
    }
}

void writeParameters(ParseContext& context, Object& object, const KeywordInfo& info)
{
    for (std::uint32_t i = 0; i < info.paramCount; ++i) {
        if (info.first == KeywordInfo::First::SpaceEach ||
            (info.shape == KeywordInfo::Shape::Struct))
            context.setSeparator(1);
        Object* p = object.child(i);
        if (static_cast<int>(i) == info.conversionParam) {
            auto& name = static_cast<Identifier&>(*p);
            if (name.text().empty())
                name.setIdentifier("NO_COMPU_METHOD");
        }
        p->write(context);
    }
}

} // namespace

void parseKeyword(ParseContext& context, Object& object, const KeywordInfo& info)
{
    using Shape = KeywordInfo::Shape;
    switch (info.shape) {
    case Shape::Block:
        if (Token* begin = context.beginBlock(info.name))
            object.setOwnToken(begin);
        break;
    case Shape::Tagged:
    case Shape::Flag:
        if (Token* tag = context.expectIdent(info.name))
            object.setOwnToken(tag);
        break;
    case Shape::Struct:
        break;
    }
    parseParameters(context, object, info);
    if (info.shape != Shape::Block)
        return;
    while (context.current()) {
        const int entry = indexIn(info.subNames, info.subCount, context.peekBlockName());
        if (entry < 0)
            break;
        Token* const before = context.current();
        object.child(kSubKeyword | info.subMembers[entry])->parse(context);
        // A sub-keyword that could not be read at all ends the loop, so that the end of the
        // block reports it instead of the loop meeting it again.
        if (context.current() == before)
            break;
    }
    context.endBlock(info.name);
}

void writeKeyword(ParseContext& context, Object& object, const KeywordInfo& info)
{
    using Shape = KeywordInfo::Shape;
    switch (info.shape) {
    case Shape::Struct:
        writeParameters(context, object, info);
        return;
    case Shape::Tagged:
    case Shape::Flag:
        context.writeTag(object, info.name);
        if (info.first == KeywordInfo::First::Space)
            context.setSeparator(1);
        writeParameters(context, object, info);
        context.dedent();
        return;
    case Shape::Block:
        break;
    }
    context.writeBegin(object, info.name);
    if (info.first == KeywordInfo::First::Space)
        context.setSeparator(1);
    writeParameters(context, object, info);
    for (std::uint32_t i = 0; i < info.subCount; ++i) {
        const std::uint32_t member = info.writeOrder ? info.writeOrder[i] : i;
        object.child(kSubKeyword | member)->write(context);
    }
    context.writeEnd(info.name, &object);
}

} // namespace A2L
