#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "a2l/a2l_keywordbase.h"
#include "a2l/a2l_object.h"

namespace A2L {

class AmlInstance;
class AmlBlock;

/// A named set of enumerators, sorted by name.
class EnumClass {
public:
    explicit EnumClass(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    std::optional<int> find(std::string_view name) const;
    /// A name already present keeps its value.
    void insert(const std::string& name, int value);
    const std::vector<std::pair<std::string, int>>& entries() const { return m_entries; }

private:
    std::string m_name;
    std::vector<std::pair<std::string, int>> m_entries;
};

/// One A2ML type declaration.
class AmlClass : public Node {
public:
    enum Kind { Root, BlockKind, StructKind, TaggedStruct, TaggedUnion, EnumKind, Value, CharArray, Tag, ListKind, ArrayKind };
    static constexpr std::uint16_t kKind = A2L::Kind::AmlClass;
    static const char* nameOf(int kind);

    int amlKind() const { return m_amlKind; }
    String tag;      // of a block or tagged member
    Identifier name; // the type name, or the keyword of a predefined type
    std::vector<std::unique_ptr<AmlClass>> members;
    AmlClass* reference = nullptr; // the definition a use by name refers to
    AmlClass* scope = nullptr;

    Object* child(std::uint32_t index) override;
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;
    virtual bool parseInstance(AmlInstance& instance, ParseContext& context);
    virtual bool hasBody() const { return !members.empty(); }
    /// The type of a block, tagged member, list or array.
    AmlClass* memberType() const { return members.empty() ? nullptr : members.front().get(); }

protected:
    AmlClass(Object* parent, int amlKind);
    void writeMembers(ParseContext& context, bool semicolons);
    bool readTaggedMember(AmlInstance& instance, ParseContext& context);

private:
    int m_amlKind;
};

class AmlRoot final : public AmlClass {
public:
    explicit AmlRoot(Object* parent) : AmlClass(parent, Root) {}
    bool parseInstance(AmlInstance&, ParseContext&) override;
};

class AmlBlock final : public AmlClass {
public:
    explicit AmlBlock(Object* parent) : AmlClass(parent, BlockKind) {}
};

class AmlStruct final : public AmlClass {
public:
    explicit AmlStruct(Object* parent) : AmlClass(parent, StructKind) {}
};

class AmlTaggedBase : public AmlClass {
protected:
    using AmlClass::AmlClass;
};

class AmlTaggedStruct final : public AmlTaggedBase {
public:
    explicit AmlTaggedStruct(Object* parent) : AmlTaggedBase(parent, TaggedStruct) {}
};

class AmlTaggedUnion final : public AmlTaggedBase {
public:
    explicit AmlTaggedUnion(Object* parent) : AmlTaggedBase(parent, TaggedUnion) {}
};

class AmlEnumerator final : public AmlClass {
public:
    struct Entry {
        explicit Entry(Object* parent) : name(parent), value(parent) {}
        String name;
        Integer<int> value;
        bool hasValue = false;
    };

    explicit AmlEnumerator(Object* parent) : AmlClass(parent, EnumKind) {}
    std::vector<std::unique_ptr<Entry>> entries;
    std::unique_ptr<EnumClass> enumClass;

    /// Numbers the entries in text order and builds the enum class from them.
    void build();
    Object* child(std::uint32_t index) override;
    bool hasBody() const override { return !entries.empty(); }
};

/// A predefined type: char, int, long, int64, uchar, uint, ulong, uint64, float, double.
class AmlValueBase : public AmlClass {
public:
    virtual std::unique_ptr<Object> makeValue(Object* parent) const = 0;

protected:
    explicit AmlValueBase(Object* parent) : AmlClass(parent, Value) {}
};

template <class T>
class AmlValue final : public AmlValueBase {
public:
    explicit AmlValue(Object* parent) : AmlValueBase(parent) {}
    std::unique_ptr<Object> makeValue(Object* parent) const override { return std::make_unique<T>(parent); }
};

class AmlString final : public AmlClass {
public:
    explicit AmlString(Object* parent) : AmlClass(parent, CharArray) {}
    int maxLength = 0;
    Token* lengthToken = nullptr;
};

class AmlTagged final : public AmlClass {
public:
    explicit AmlTagged(Object* parent) : AmlClass(parent, Tag) {}
};

class AmlList final : public AmlClass {
public:
    explicit AmlList(Object* parent) : AmlClass(parent, ListKind) {}
};

class AmlArray final : public AmlClass {
public:
    explicit AmlArray(Object* parent) : AmlClass(parent, ArrayKind), count(parent) {}
    Integer<unsigned int> count;
    Object* child(std::uint32_t index) override;
};

/// The A2ML block of a MODULE; interpreted only when the file's A2ML option is set.
class A2ML final : public Block {
public:
    static constexpr std::uint16_t kKind = 0x5001;
    explicit A2ML(Object* parent);
    ~A2ML() override;

    Object* child(std::uint32_t index) override { return root.child(index); }
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

    AmlBlock* ifDataDefinition() const { return m_ifData; }
    bool skipped() const { return m_skipped; }

    AmlRoot root;

private:
    AmlBlock* m_ifData = nullptr;
    bool m_skipped = false;
};

} // namespace A2L
