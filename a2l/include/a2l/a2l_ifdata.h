#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a2l/a2l_a2ml.h"
#include "a2l/a2l_keywordbase.h"
#include "a2l/a2l_object.h"

namespace A2L {

/// A generic block of an IF_DATA: identifiers, strings, numbers and nested blocks in text order.
class DynamicBlock final : public Node {
public:
    static constexpr std::uint16_t kKind = A2L::Kind::DynamicBlock;
    explicit DynamicBlock(Object* parent) : Node(parent, plainKind(kKind)), name(this) {}

    Identifier name;
    std::vector<std::unique_ptr<Object>> items;

    Object* child(std::uint32_t index) override;
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
    /// Reads items up to the end token of the enclosing block.
    void parseContents(ParseContext& context);
    void writeItems(ParseContext& context);

    Object* item(std::size_t index) const { return index < items.size() ? items[index].get() : nullptr; }
    DynamicBlock* findBlock(std::string_view name) const;
    Identifier* asIdentifier(std::size_t index) const;
    DynamicBlock* asBlock(std::size_t index) const;
};

/// A value of an enumeration declared in A2ML.
class Enum final : public EnumBase {
public:
    static constexpr std::uint16_t kKind = A2L::Kind::Enum;
    Enum(Object* parent, const EnumClass* enumClass, std::string className = {});

    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
    std::string_view valueName() const override;
    std::optional<int> value() const { return m_value; }
    std::string_view tokenText() const;

private:
    std::string m_className;
    const EnumClass* m_class;
    std::optional<int> m_value;
};

/// One typed value read from an IF_DATA block against its A2ML declaration.
class AmlInstance final : public Node {
public:
    static constexpr std::uint16_t kKind = A2L::Kind::AmlInstance;
    AmlInstance(Object* parent, AmlClass* definition);

    int amlKind = -1;
    std::string name; // the tag of the definition
    AmlClass* definition;
    std::unique_ptr<Object> value;
    std::vector<std::unique_ptr<AmlInstance>> children;

    Object* child(std::uint32_t index) override;
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
    AmlInstance* addChild(AmlClass* definition);
};

class IF_DATA final : public Block {
public:
    static constexpr std::uint16_t kKind = 0x5019;
    explicit IF_DATA(Object* parent);
    ~IF_DATA() override;

    AmlInstance typed;
    DynamicBlock generic;

    bool isGeneric() const { return m_generic; }
    /// The interface name: the generic block's first identifier ("XCP"), or the typed tag.
    std::string_view name() const;

    Object* child(std::uint32_t index) override;
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

private:
    bool m_generic = true;
    bool m_skipped = false; // read no further after 4008; its tokens are kept as they are
};

} // namespace A2L
