#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "a2l/a2l_object.h"

namespace A2L {

/// The identifiers of one standard enumeration, value 1 first.
struct EnumTable {
    std::string_view className;
    const std::string_view* names;
    std::size_t count;
};

/// A parameter whose value is one identifier of a fixed set; 0 means not set.
class BuiltInEnum : public EnumBase {
public:
    int value() const { return m_value; }
    void setValue(int value) { m_value = value; }

    std::string_view valueName() const override;
    void parse(ParseContext& context) override;
    void write(ParseContext& context) override;

    virtual const EnumTable& table() const = 0;

protected:
    BuiltInEnum(Object* parent, std::uint16_t kind) : EnumBase(parent, plainKind(kind)) {}
    static int lookupIn(const EnumTable& table, std::string_view text);

private:
    int m_value = 0;
};

#define A2L_BUILTIN_ENUM(NAME, KIND)                                                               \
    class NAME final : public BuiltInEnum {                                                        \
    public:                                                                                        \
        static constexpr std::uint16_t kKind = KIND;                                               \
        static const EnumTable kTable;                                                             \
        explicit NAME(Object* parent) : BuiltInEnum(parent, kKind) {}                              \
        static int lookup(std::string_view text) { return lookupIn(kTable, text); }                \
        const EnumTable& table() const override { return kTable; }                                 \
    };

A2L_BUILTIN_ENUM(AXIS_DESCR_Attribute, 0x2001)
A2L_BUILTIN_ENUM(AddrType, 0x2002)
A2L_BUILTIN_ENUM(ByteOrder, 0x2003)
A2L_BUILTIN_ENUM(CALIBRATION_ACCESS_Type, 0x2004)
A2L_BUILTIN_ENUM(CHARACTERISTIC_Type, 0x2005)
A2L_BUILTIN_ENUM(COMPU_METHOD_ConversionType, 0x2006)
A2L_BUILTIN_ENUM(COMPU_TAB_ConversionType, 0x2007)
A2L_BUILTIN_ENUM(COMPU_VTAB_ConversionType, 0x2008)
A2L_BUILTIN_ENUM(DEPOSIT_Mode, 0x2009)
A2L_BUILTIN_ENUM(DataSize, 0x200A)
A2L_BUILTIN_ENUM(DataType, 0x200B)
A2L_BUILTIN_ENUM(ENCODING_Encoding, 0x200C)
A2L_BUILTIN_ENUM(FNC_VALUES_IndexMode, 0x200D)
A2L_BUILTIN_ENUM(IndexOrder, 0x200E)
A2L_BUILTIN_ENUM(LAYOUT_IndexMode, 0x200F)
A2L_BUILTIN_ENUM(MEMORY_LAYOUT_PrgType, 0x2010)
A2L_BUILTIN_ENUM(MEMORY_SEGMENT_Attribute, 0x2011)
A2L_BUILTIN_ENUM(MEMORY_SEGMENT_MemoryType, 0x2012)
A2L_BUILTIN_ENUM(MEMORY_SEGMENT_PrgType, 0x2013)
A2L_BUILTIN_ENUM(MONOTONY_Monotony, 0x2014)
A2L_BUILTIN_ENUM(TRANSFORMER_Trigger, 0x2015)
A2L_BUILTIN_ENUM(TYPEDEF_CHARACTERISTIC_Type, 0x2016)
A2L_BUILTIN_ENUM(UNIT_Type, 0x2017)
A2L_BUILTIN_ENUM(VAR_NAMING_Tag, 0x2018)

#undef A2L_BUILTIN_ENUM

} // namespace A2L
