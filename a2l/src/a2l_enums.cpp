#include "a2l/a2l_enums.h"

#include <string>

#include "a2l/a2l_parsecontext.h"

namespace A2L {

std::string_view BuiltInEnum::valueName() const
{
    const EnumTable& t = table();
    if (m_value < 1 || static_cast<std::size_t>(m_value) > t.count)
        return {};
    return t.names[m_value - 1];
}

int BuiltInEnum::lookupIn(const EnumTable& table, std::string_view text)
{
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.names[i] == text)
            return static_cast<int>(i + 1);
    return 0;
}

void BuiltInEnum::parse(ParseContext& context)
{
    Token* t = context.expect(Symbol::ident);
    if (!t)
        return;
    m_value = lookupIn(table(), t->text());
    if (m_value == 0) {
        context.store(Code::UnknownEnumValue);
        context.reportSymbol(Code::UnknownEnumValue);
    }
    setOwnToken(t);
}

void BuiltInEnum::write(ParseContext& context)
{
    if (Token* t = ownToken()) {
        context.placeAfter(t);
        return;
    }
    if (m_value == 0)
        throw EnumValueNotSet(std::string(table().className));
    setOwnToken(context.writeText(valueName()));
}

#define A2L_ENUM_TABLE(NAME, ...)                                                                  \
    namespace {                                                                                    \
    const std::string_view k##NAME##Names[] = {__VA_ARGS__};                                       \
    }                                                                                              \
    const EnumTable NAME::kTable = {#NAME, k##NAME##Names,                                         \
                                    sizeof(k##NAME##Names) / sizeof(k##NAME##Names[0])};

A2L_ENUM_TABLE(AXIS_DESCR_Attribute, "CURVE_AXIS", "COM_AXIS", "FIX_AXIS", "RES_AXIS", "STD_AXIS")
A2L_ENUM_TABLE(AddrType, "PBYTE", "PWORD", "PLONG", "PLONGLONG", "DIRECT")
A2L_ENUM_TABLE(ByteOrder, "LITTLE_ENDIAN", "BIG_ENDIAN", "MSB_LAST", "MSB_FIRST", "MSB_FIRST_MSW_LAST",
               "MSB_LAST_MSW_FIRST")
A2L_ENUM_TABLE(CALIBRATION_ACCESS_Type, "CALIBRATION", "NO_CALIBRATION", "NOT_IN_MCD_SYSTEM",
               "OFFLINE_CALIBRATION")
A2L_ENUM_TABLE(CHARACTERISTIC_Type, "ASCII", "CURVE", "MAP", "CUBOID", "CUBE_4", "CUBE_5", "VAL_BLK",
               "VALUE")
A2L_ENUM_TABLE(COMPU_METHOD_ConversionType, "IDENTICAL", "FORM", "LINEAR", "RAT_FUNC", "TAB_INTP",
               "TAB_NOINTP", "TAB_VERB")
A2L_ENUM_TABLE(COMPU_TAB_ConversionType, "TAB_INTP", "TAB_NOINTP")
A2L_ENUM_TABLE(COMPU_VTAB_ConversionType, "TAB_VERB")
A2L_ENUM_TABLE(DEPOSIT_Mode, "ABSOLUTE", "DIFFERENCE")
A2L_ENUM_TABLE(DataSize, "BYTE", "WORD", "LONG")
A2L_ENUM_TABLE(DataType, "UBYTE", "SBYTE", "UWORD", "SWORD", "ULONG", "SLONG", "A_UINT64", "A_INT64",
               "FLOAT16_IEEE", "FLOAT32_IEEE", "FLOAT64_IEEE")
A2L_ENUM_TABLE(ENCODING_Encoding, "UTF8", "UTF16", "UTF32")
A2L_ENUM_TABLE(FNC_VALUES_IndexMode, "ALTERNATE_CURVES", "ALTERNATE_WITH_X", "ALTERNATE_WITH_Y",
               "COLUMN_DIR", "ROW_DIR")
A2L_ENUM_TABLE(IndexOrder, "INDEX_INCR", "INDEX_DECR")
A2L_ENUM_TABLE(LAYOUT_IndexMode, "ROW_DIR", "COLUMN_DIR")
A2L_ENUM_TABLE(MEMORY_LAYOUT_PrgType, "PRG_CODE", "PRG_DATA", "PRG_RESERVED")
A2L_ENUM_TABLE(MEMORY_SEGMENT_Attribute, "INTERN", "EXTERN")
A2L_ENUM_TABLE(MEMORY_SEGMENT_MemoryType, "EEPROM", "EPROM", "FLASH", "RAM", "ROM", "REGISTER",
               "NOT_IN_ECU")
A2L_ENUM_TABLE(MEMORY_SEGMENT_PrgType, "CALIBRATION_VARIABLES", "CODE", "DATA", "EXCLUDE_FROM_FLASH",
               "OFFLINE_DATA", "RESERVED", "SERAM", "VARIABLES")
A2L_ENUM_TABLE(MONOTONY_Monotony, "MON_DECREASE", "MON_INCREASE", "STRICT_DECREASE",
               "STRICT_INCREASE", "MONOTONOUS", "STRICT_MON", "NOT_MON")
A2L_ENUM_TABLE(TRANSFORMER_Trigger, "ON_CHANGE", "ON_USER_REQUEST")
A2L_ENUM_TABLE(TYPEDEF_CHARACTERISTIC_Type, "ASCII", "CURVE", "MAP", "CUBOID", "CUBE_4", "CUBE_5",
               "VAL_BLK", "VALUE")
A2L_ENUM_TABLE(UNIT_Type, "DERIVED", "EXTENDED_SI")
A2L_ENUM_TABLE(VAR_NAMING_Tag, "NUMERIC")

#undef A2L_ENUM_TABLE

} // namespace A2L
