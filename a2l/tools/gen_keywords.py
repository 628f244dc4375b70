#!/usr/bin/env python3
"""Generates a2l/include/a2l/a2l_keywords.h and a2l/src/a2l_keywords.cpp from the keyword table
below. Run it from anywhere after changing the table; the outputs are checked in."""

import os

# Parameter types: ident, string, float, u16, i16, u32, i32, u64, i32x5, an enumeration class
# name, or a run written with a trailing "..." (ident..., float..., u16..., VAL..., CRITERION...).
# First: "space", "newline", "each" (one space before every parameter).

SIMPLE = {}  # name -> (params [(type, member)], first)


def simple(names, params, first):
    for n in names.split():
        SIMPLE[n] = (params, first)


XYZ45 = ["X", "Y", "Z", "4", "5"]
simple(" ".join(p + s for p in ["DIST_OP_", "NO_AXIS_PTS_", "OFFSET_", "SHIFT_OP_", "SRC_ADDR_"] for s in XYZ45)
       + " NO_RESCALE_X RIP_ADDR_4 RIP_ADDR_5 RIP_ADDR_W RIP_ADDR_X RIP_ADDR_Y RIP_ADDR_Z",
       [("u16", "Position"), ("DataType", "DataType")], "newline")
for n, m in [("ANNOTATION_LABEL", "Label"), ("ANNOTATION_ORIGIN", "Origin"), ("CPU_TYPE", "Cpu"),
             ("CUSTOMER", "Customer"), ("CUSTOMER_NO", "Number"), ("DEFAULT_VALUE", "DisplayString"),
             ("ECU", "ControlUnit"), ("EPK", "Identifier"), ("FORMAT", "FormatString"),
             ("FORMULA_INV", "GX"), ("FUNCTION_VERSION", "VersionIdentifier"), ("MODEL_LINK", "Model"),
             ("PHONE_NO", "TelNum"), ("PHYS_UNIT", "Unit"), ("SUPPLIER", "Manufacturer"),
             ("SYMBOL_TYPE_LINK", "SymbolTypeName"), ("USER", "UserName"), ("VAR_SEPARATOR", "Separator"),
             ("VERSION", "VersionIdentifier")]:
    simple(n, [("string", m)], "space")
for n, m in [("AR_PROTOTYPE_OF", "Name"), ("AXIS_PTS_REF", "AxisPoints"), ("COMPARISON_QUANTITY", "Name"),
             ("COMPU_TAB_REF", "ConversionTable"), ("CONVERSION", "Name"), ("CURVE_AXIS_REF", "CurveAxis"),
             ("DISPLAY_IDENTIFIER", "DisplayName"), ("INPUT_QUANTITY", "Name"), ("PROJECT_NO", "ProjectNumber"),
             ("REF_MEMORY_SEGMENT", "Name"), ("REF_UNIT", "Unit"), ("STATUS_STRING_REF", "ConversionTable"),
             ("VAR_MEASUREMENT", "Name")]:
    simple(n, [("ident", m)], "space")
for n in ["ALIGNMENT_BYTE", "ALIGNMENT_FLOAT16_IEEE", "ALIGNMENT_FLOAT32_IEEE", "ALIGNMENT_FLOAT64_IEEE",
          "ALIGNMENT_INT64", "ALIGNMENT_LONG", "ALIGNMENT_WORD"]:
    simple(n, [("u16", "AlignmentBorder")], "space")
simple("ARRAY_SIZE NUMBER", [("u16", "Number")], "space")
simple("DATA_SIZE", [("u16", "Size")], "space")
simple("NO_OF_INTERFACES", [("u16", "Num")], "space")
simple(" ".join("FIX_NO_AXIS_PTS_" + s for s in XYZ45), [("u16", "NumberOfAxisPoints")], "newline")
simple(" ".join("AXIS_PTS_" + s for s in XYZ45),
       [("u16", "Position"), ("DataType", "DataType"), ("IndexOrder", "IndexIncr"), ("AddrType", "Addressing")],
       "newline")
simple("ADDR_EPK ECU_ADDRESS", [("u32", "Address")], "space")
simple("LEFT_SHIFT RIGHT_SHIFT", [("u32", "BitCount")], "space")
simple("EXTENDED_LIMITS LIMITS", [("float", "LowerLimit"), ("float", "UpperLimit")], "space")
simple("UNIT_CONVERSION", [("float", "Gradient"), ("float", "Offset")], "space")
simple("MAX_GRAD", [("float", "MaxGradient")], "space")
simple("STEP_SIZE", [("float", "StepSize")], "space")
simple("FIX_AXIS_PAR", [("float", "Offset"), ("float", "Shift"), ("u16", "NumberAPo")], "space")
simple("FIX_AXIS_PAR_DIST", [("float", "Offset"), ("float", "Distance"), ("u16", "NumberAPo")], "space")
simple("A2ML_VERSION ASAP2_VERSION", [("u16", "VersionNo"), ("u16", "UpgradeNo")], "space")
simple("BIT_MASK ERROR_MASK", [("u64", "Mask")], "space")
simple("ADDRESS_TYPE", [("AddrType", "AddressType")], "space")
simple("BYTE_ORDER", [("ByteOrder", "ByteOrder")], "space")
simple("CALIBRATION_ACCESS", [("CALIBRATION_ACCESS_Type", "Type")], "space")
simple("DEPOSIT", [("DEPOSIT_Mode", "Mode")], "space")
simple("ENCODING", [("ENCODING_Encoding", "Encoding")], "space")
simple("LAYOUT", [("LAYOUT_IndexMode", "IndexMode")], "space")
simple("MONOTONY", [("MONOTONY_Monotony", "Monotony")], "space")
simple("VAR_NAMING", [("VAR_NAMING_Tag", "Tag")], "space")
simple("DEFAULT_VALUE_NUMERIC", [("float", "DisplayValue")], "newline")
simple("COEFFS_LINEAR", [("float", "A"), ("float", "B")], "each")
simple("COEFFS", [("float", c) for c in "ABCDEF"], "each")
simple("ECU_ADDRESS_EXTENSION", [("i16", "Extension")], "space")
simple("SI_EXPONENTS", [("i16", m) for m in ["Length", "Mass", "Time", "ElectricCurrent", "Temperature",
                                            "AmountOfSubstance", "LuminousIntensity"]], "space")
simple("ECU_CALIBRATION_OFFSET", [("i32", "Offset")], "space")
simple("VAR_SELECTION_CHARACTERISTIC", [("ident", "Name")], "newline")
simple("FRAME_MEASUREMENT", [("ident...", "Identifiers")], "newline")
simple("CALIBRATION_HANDLE_TEXT", [("string", "Text")], "newline")
simple("SYMBOL_LINK", [("string", "SymbolName"), ("i32", "Offset")], "space")
simple("SYSTEM_CONSTANT", [("string", "Name"), ("string", "Value")], "space")
simple("RESERVED", [("u16", "Position"), ("DataSize", "DataSize")], "space")
simple("IDENTIFICATION", [("u16", "Position"), ("DataType", "DataType")], "space")
simple("FNC_VALUES", [("u16", "Position"), ("DataType", "DataType"), ("FNC_VALUES_IndexMode", "IndexMode"),
                      ("AddrType", "AddressType")], "space")
simple("AXIS_RESCALE_X", [("u16", "Position"), ("DataType", "DataType"), ("u16", "MaxNumberOfRescalePairs"),
                          ("IndexOrder", "IndexIncr"), ("AddrType", "Addressing")], "newline")
simple("MAX_REFRESH", [("u16", "ScalingUnit"), ("u32", "Rate")], "space")
simple("MATRIX_DIM", [("u16...", "Dimensions")], "newline")

FLAGS = "CONSISTENT_EXCHANGE DISCRETE GUARD_RAILS READ_ONLY READ_WRITE ROOT SIGN_EXTEND " \
        "STATIC_ADDRESS_OFFSETS STATIC_RECORD_LAYOUT".split()

# name -> (params, sub-keywords (a star marks a list), first, conversion parameter index)
BLOCKS = {}


def block(name, params, subs, first, conv=-1):
    BLOCKS[name] = (params, subs.split(), first, conv)


IDENTS = [("ident...", "Identifiers")]
block("ANNOTATION", [], "ANNOTATION_LABEL ANNOTATION_ORIGIN ANNOTATION_TEXT", "newline")
block("ANNOTATION_TEXT", [("string...", "AnnotationText")], "", "newline")
block("AR_COMPONENT", [("string", "ComponentType")], "AR_PROTOTYPE_OF", "newline")
block("AXIS_DESCR", [("AXIS_DESCR_Attribute", "Attribute"), ("ident", "InputQuantity"), ("ident", "Conversion"),
                     ("u16", "MaxAxisPoints"), ("float", "LowerLimit"), ("float", "UpperLimit")],
      "ANNOTATION* AXIS_PTS_REF BYTE_ORDER CURVE_AXIS_REF DEPOSIT EXTENDED_LIMITS FIX_AXIS_PAR "
      "FIX_AXIS_PAR_DIST FIX_AXIS_PAR_LIST FORMAT MAX_GRAD MONOTONY PHYS_UNIT READ_ONLY STEP_SIZE", "space", 2)
block("AXIS_PTS", [("ident", "Name"), ("string", "LongIdentifier"), ("u32", "Address"), ("ident", "InputQuantity"),
                   ("ident", "Deposit"), ("float", "MaxDiff"), ("ident", "Conversion"), ("u16", "MaxAxisPoints"),
                   ("float", "LowerLimit"), ("float", "UpperLimit")],
      "ANNOTATION* BYTE_ORDER CALIBRATION_ACCESS DEPOSIT DISPLAY_IDENTIFIER ECU_ADDRESS_EXTENSION "
      "EXTENDED_LIMITS FORMAT FUNCTION_LIST GUARD_RAILS IF_DATA* MAX_REFRESH MODEL_LINK MONOTONY PHYS_UNIT "
      "READ_ONLY REF_MEMORY_SEGMENT STEP_SIZE SYMBOL_LINK", "space", 6)
block("BIT_OPERATION", [], "LEFT_SHIFT RIGHT_SHIFT SIGN_EXTEND", "newline")
block("BLOB", [("ident", "Name"), ("string", "LongIdentifier"), ("u32", "Address"), ("u32", "Size")],
      "ADDRESS_TYPE ANNOTATION* CALIBRATION_ACCESS DISPLAY_IDENTIFIER ECU_ADDRESS_EXTENSION IF_DATA* "
      "MAX_REFRESH MODEL_LINK SYMBOL_LINK", "space")
block("CALIBRATION_HANDLE", [("i32...", "Handles")], "CALIBRATION_HANDLE_TEXT", "newline")
block("CALIBRATION_METHOD", [("string", "Method"), ("u32", "Version")], "CALIBRATION_HANDLE*", "newline")
block("CHARACTERISTIC", [("ident", "Name"), ("string", "LongIdentifier"), ("CHARACTERISTIC_Type", "Type"),
                         ("u32", "Address"), ("ident", "Deposit"), ("float", "MaxDiff"), ("ident", "Conversion"),
                         ("float", "LowerLimit"), ("float", "UpperLimit")],
      "ANNOTATION* AXIS_DESCR* BIT_MASK BYTE_ORDER CALIBRATION_ACCESS COMPARISON_QUANTITY "
      "DEPENDENT_CHARACTERISTIC DISCRETE DISPLAY_IDENTIFIER ECU_ADDRESS_EXTENSION ENCODING EXTENDED_LIMITS "
      "FORMAT FUNCTION_LIST GUARD_RAILS IF_DATA* MAP_LIST MATRIX_DIM MAX_REFRESH MODEL_LINK NUMBER PHYS_UNIT "
      "READ_ONLY REF_MEMORY_SEGMENT STEP_SIZE SYMBOL_LINK VIRTUAL_CHARACTERISTIC", "space", 6)
block("COMPU_METHOD", [("ident", "Name"), ("string", "LongIdentifier"),
                       ("COMPU_METHOD_ConversionType", "ConversionType"), ("string", "Format"), ("string", "Unit")],
      "COEFFS COEFFS_LINEAR COMPU_TAB_REF FORMULA REF_UNIT STATUS_STRING_REF", "space")
block("COMPU_TAB", [("ident", "Name"), ("string", "LongIdentifier"), ("COMPU_TAB_ConversionType", "ConversionType"),
                    ("u16", "NumberValuePairs"), ("VAL...", "Values")],
      "DEFAULT_VALUE DEFAULT_VALUE_NUMERIC", "space")
block("COMPU_VTAB", [("ident", "Name"), ("string", "LongIdentifier"),
                     ("COMPU_VTAB_ConversionType", "ConversionType"), ("u16", "NumberValuePairs"),
                     ("VAL...", "Values")], "DEFAULT_VALUE", "space")
block("COMPU_VTAB_RANGE", [("ident", "Name"), ("string", "LongIdentifier"), ("u16", "NumberValueTriples"),
                           ("VAL...", "Values")], "DEFAULT_VALUE", "newline")
block("DEF_CHARACTERISTIC", IDENTS, "", "newline")
block("DEPENDENT_CHARACTERISTIC", [("string", "Formula"), ("ident...", "Characteristics")], "", "newline")
block("FIX_AXIS_PAR_LIST", [("float...", "AxisPtsValues")], "", "newline")
block("FORMULA", [("string", "Fx")], "FORMULA_INV", "space")
block("FRAME", [("ident", "Name"), ("string", "LongIdentifier"), ("u16", "ScalingUnit"), ("u32", "Rate")],
      "FRAME_MEASUREMENT IF_DATA*", "space")
block("FUNCTION", [("ident", "Name"), ("string", "LongIdentifier")],
      "ANNOTATION* AR_COMPONENT DEF_CHARACTERISTIC FUNCTION_VERSION IF_DATA* IN_MEASUREMENT LOC_MEASUREMENT "
      "OUT_MEASUREMENT REF_CHARACTERISTIC SUB_FUNCTION", "space")
block("FUNCTION_LIST", [("ident...", "Names")], "", "newline")
block("GROUP", [("ident", "Name"), ("string", "LongIdentifier")],
      "ANNOTATION* FUNCTION_LIST IF_DATA* REF_CHARACTERISTIC REF_MEASUREMENT ROOT SUB_GROUP", "space")
block("HEADER", [("string", "Comment")], "PROJECT_NO VERSION", "space")
block("INSTANCE", [("ident", "Name"), ("string", "LongIdentifier"), ("ident", "TypedefName"), ("u32", "Address")],
      "ADDRESS_TYPE ANNOTATION* CALIBRATION_ACCESS DISPLAY_IDENTIFIER ECU_ADDRESS_EXTENSION IF_DATA* LAYOUT "
      "MATRIX_DIM MAX_REFRESH MODEL_LINK OVERWRITE* READ_WRITE SYMBOL_LINK", "space")
block("IN_MEASUREMENT", IDENTS, "", "newline")
block("LOC_MEASUREMENT", IDENTS, "", "newline")
block("MAP_LIST", [("ident...", "Names")], "", "newline")
block("MEASUREMENT", [("ident", "Name"), ("string", "LongIdentifier"), ("DataType", "DataType"),
                      ("ident", "Conversion"), ("u16", "Resolution"), ("float", "Accuracy"),
                      ("float", "LowerLimit"), ("float", "UpperLimit")],
      "ADDRESS_TYPE ANNOTATION* ARRAY_SIZE BIT_MASK BIT_OPERATION BYTE_ORDER DISCRETE DISPLAY_IDENTIFIER "
      "ECU_ADDRESS ECU_ADDRESS_EXTENSION ERROR_MASK FORMAT FUNCTION_LIST IF_DATA* LAYOUT MATRIX_DIM MAX_REFRESH "
      "MODEL_LINK PHYS_UNIT READ_WRITE REF_MEMORY_SEGMENT SYMBOL_LINK VIRTUAL", "space", 3)
block("MEMORY_LAYOUT", [("MEMORY_LAYOUT_PrgType", "PrgType"), ("u32", "Address"), ("u32", "Size"),
                        ("i32x5", "Offset")], "IF_DATA*", "space")
block("MEMORY_SEGMENT", [("ident", "Name"), ("string", "LongIdentifier"), ("MEMORY_SEGMENT_PrgType", "PrgType"),
                         ("MEMORY_SEGMENT_MemoryType", "MemoryType"), ("MEMORY_SEGMENT_Attribute", "Attribute"),
                         ("u32", "Address"), ("u32", "Size"), ("i32x5", "Offset")], "IF_DATA*", "space")
block("MODULE", [("ident", "Name"), ("string", "LongIdentifier")],
      "A2ML AXIS_PTS* BLOB* CHARACTERISTIC* COMPU_METHOD* COMPU_TAB* COMPU_VTAB* COMPU_VTAB_RANGE* FRAME* "
      "FUNCTION* GROUP* IF_DATA* INSTANCE* MEASUREMENT* MOD_COMMON MOD_PAR RECORD_LAYOUT* TRANSFORMER* "
      "TYPEDEF_AXIS* TYPEDEF_BLOB* TYPEDEF_CHARACTERISTIC* TYPEDEF_MEASUREMENT* TYPEDEF_STRUCTURE* UNIT* "
      "USER_RIGHTS* VARIANT_CODING", "space")
block("MOD_COMMON", [("string", "Comment")],
      "ALIGNMENT_BYTE ALIGNMENT_FLOAT16_IEEE ALIGNMENT_FLOAT32_IEEE ALIGNMENT_FLOAT64_IEEE ALIGNMENT_INT64 "
      "ALIGNMENT_LONG ALIGNMENT_WORD BYTE_ORDER DATA_SIZE DEPOSIT", "space")
block("MOD_PAR", [("string", "Comment")],
      "ADDR_EPK* CALIBRATION_METHOD* CPU_TYPE CUSTOMER CUSTOMER_NO ECU ECU_CALIBRATION_OFFSET EPK MEMORY_LAYOUT* "
      "MEMORY_SEGMENT* NO_OF_INTERFACES PHONE_NO SUPPLIER SYSTEM_CONSTANT* USER VERSION", "space")
block("OUT_MEASUREMENT", IDENTS, "", "newline")
block("OVERWRITE", [("ident", "Name"), ("u16", "AxisNumber")],
      "CONVERSION EXTENDED_LIMITS FORMAT INPUT_QUANTITY LIMITS MONOTONY PHYS_UNIT", "space")
block("PROJECT", [("ident", "Name"), ("string", "LongIdentifier")], "HEADER MODULE*", "space")
block("RECORD_LAYOUT", [("ident", "Name")],
      "ALIGNMENT_BYTE ALIGNMENT_FLOAT16_IEEE ALIGNMENT_FLOAT32_IEEE ALIGNMENT_FLOAT64_IEEE ALIGNMENT_INT64 "
      "ALIGNMENT_LONG ALIGNMENT_WORD AXIS_PTS_4 AXIS_PTS_5 AXIS_PTS_X AXIS_PTS_Y AXIS_PTS_Z AXIS_RESCALE_X "
      "DIST_OP_4 DIST_OP_5 DIST_OP_X DIST_OP_Y DIST_OP_Z FIX_NO_AXIS_PTS_4 FIX_NO_AXIS_PTS_5 FIX_NO_AXIS_PTS_X "
      "FIX_NO_AXIS_PTS_Y FIX_NO_AXIS_PTS_Z FNC_VALUES IDENTIFICATION NO_AXIS_PTS_4 NO_AXIS_PTS_5 NO_AXIS_PTS_X "
      "NO_AXIS_PTS_Y NO_AXIS_PTS_Z NO_RESCALE_X OFFSET_4 OFFSET_5 OFFSET_X OFFSET_Y OFFSET_Z RESERVED* RIP_ADDR_4 "
      "RIP_ADDR_5 RIP_ADDR_W RIP_ADDR_X RIP_ADDR_Y RIP_ADDR_Z SHIFT_OP_4 SHIFT_OP_5 SHIFT_OP_X SHIFT_OP_Y "
      "SHIFT_OP_Z SRC_ADDR_4 SRC_ADDR_5 SRC_ADDR_X SRC_ADDR_Y SRC_ADDR_Z STATIC_ADDRESS_OFFSETS "
      "STATIC_RECORD_LAYOUT", "space")
block("REF_CHARACTERISTIC", IDENTS, "", "newline")
block("REF_GROUP", IDENTS, "", "newline")
block("REF_MEASUREMENT", IDENTS, "", "newline")
block("STRUCTURE_COMPONENT", [("ident", "Name"), ("ident", "TypedefName"), ("u32", "AddressOffset")],
      "ADDRESS_TYPE LAYOUT MATRIX_DIM SYMBOL_TYPE_LINK", "newline")
block("SUB_FUNCTION", IDENTS, "", "newline")
block("SUB_GROUP", IDENTS, "", "newline")
block("TRANSFORMER", [("ident", "Name"), ("string", "Version"), ("string", "Executable32"),
                      ("string", "Executable64"), ("u32", "Timeout"), ("TRANSFORMER_Trigger", "Trigger"),
                      ("ident", "InverseTransformer")], "TRANSFORMER_IN_OBJECTS TRANSFORMER_OUT_OBJECTS", "space")
block("TRANSFORMER_IN_OBJECTS", IDENTS, "", "newline")
block("TRANSFORMER_OUT_OBJECTS", IDENTS, "", "newline")
block("TYPEDEF_AXIS", [("ident", "Name"), ("string", "LongIdentifier"), ("ident", "InputQuantity"),
                       ("ident", "RecordLayout"), ("float", "MaxDiff"), ("ident", "Conversion"),
                       ("u16", "MaxAxisPoints"), ("float", "LowerLimit"), ("float", "UpperLimit")],
      "BYTE_ORDER DEPOSIT EXTENDED_LIMITS FORMAT MONOTONY PHYS_UNIT STEP_SIZE", "space", 5)
block("TYPEDEF_BLOB", [("ident", "Name"), ("string", "LongIdentifier"), ("u32", "Size")], "ADDRESS_TYPE", "space")
block("TYPEDEF_CHARACTERISTIC", [("ident", "Name"), ("string", "LongIdentifier"),
                                 ("TYPEDEF_CHARACTERISTIC_Type", "Type"), ("ident", "RecordLayout"),
                                 ("float", "MaxDiff"), ("ident", "Conversion"), ("float", "LowerLimit"),
                                 ("float", "UpperLimit")],
      "AXIS_DESCR* BIT_MASK BYTE_ORDER DISCRETE ENCODING EXTENDED_LIMITS FORMAT MATRIX_DIM NUMBER PHYS_UNIT "
      "STEP_SIZE", "newline", 5)
block("TYPEDEF_MEASUREMENT", [("ident", "Name"), ("string", "LongIdentifier"), ("DataType", "DataType"),
                              ("ident", "Conversion"), ("u16", "Resolution"), ("float", "Accuracy"),
                              ("float", "LowerLimit"), ("float", "UpperLimit")],
      "ADDRESS_TYPE BIT_MASK BIT_OPERATION BYTE_ORDER DISCRETE ERROR_MASK FORMAT LAYOUT MATRIX_DIM PHYS_UNIT",
      "newline", 3)
block("TYPEDEF_STRUCTURE", [("ident", "Name"), ("string", "LongIdentifier"), ("u32", "Size")],
      "ADDRESS_TYPE CONSISTENT_EXCHANGE STRUCTURE_COMPONENT* SYMBOL_TYPE_LINK", "newline")
block("UNIT", [("ident", "Name"), ("string", "LongIdentifier"), ("string", "Display"), ("UNIT_Type", "Type")],
      "REF_UNIT SI_EXPONENTS UNIT_CONVERSION", "space")
block("USER_RIGHTS", [("ident", "UserLevelId")], "READ_ONLY REF_GROUP*", "space")
block("VARIANT_CODING", [], "VAR_CHARACTERISTIC* VAR_CRITERION* VAR_FORBIDDEN_COMB* VAR_NAMING VAR_SEPARATOR",
      "newline")
block("VAR_ADDRESS", [("u32...", "Addresses")], "", "newline")
block("VAR_CHARACTERISTIC", [("ident", "Name"), ("ident...", "CriterionNames")], "VAR_ADDRESS", "newline")
block("VAR_CRITERION", [("ident", "Name"), ("string", "LongIdentifier"), ("ident...", "Values")],
      "VAR_MEASUREMENT VAR_SELECTION_CHARACTERISTIC", "space")
block("VAR_FORBIDDEN_COMB", [("CRITERION...", "Criteria")], "", "newline")
block("VIRTUAL", [("ident...", "MeasuringChannels")], "", "newline")
block("VIRTUAL_CHARACTERISTIC", [("string", "Formula"), ("ident...", "Characteristics")], "", "newline")

# Written by hand: the A2ML block and IF_DATA.
EXTERNAL_BLOCKS = ["A2ML", "IF_DATA"]

STRUCTS = {  # owner -> (class, kind, fields)
    "COMPU_TAB": ("VAL", 0x3002, [("float", "InVal"), ("float", "OutVal")]),
    "COMPU_VTAB_RANGE": ("VAL", 0x3003, [("float", "InValMin"), ("float", "InValMax"), ("string", "OutVal")]),
    "COMPU_VTAB": ("VAL", 0x3004, [("float", "InVal"), ("string", "OutVal")]),
    "VAR_FORBIDDEN_COMB": ("CRITERION", 0x3005, [("ident", "CriterionName"), ("ident", "CriterionValue")]),
}

RECORD_LAYOUT_ORDER = (
    "ALIGNMENT_BYTE ALIGNMENT_FLOAT16_IEEE ALIGNMENT_FLOAT32_IEEE ALIGNMENT_FLOAT64_IEEE ALIGNMENT_INT64 "
    "ALIGNMENT_LONG ALIGNMENT_WORD AXIS_PTS_X AXIS_PTS_Y AXIS_PTS_Z AXIS_PTS_4 AXIS_PTS_5 AXIS_RESCALE_X "
    "DIST_OP_X DIST_OP_Y DIST_OP_Z DIST_OP_4 DIST_OP_5 FIX_NO_AXIS_PTS_X FIX_NO_AXIS_PTS_Y FIX_NO_AXIS_PTS_Z "
    "FIX_NO_AXIS_PTS_4 FIX_NO_AXIS_PTS_5 FNC_VALUES IDENTIFICATION NO_AXIS_PTS_X NO_AXIS_PTS_Y NO_AXIS_PTS_Z "
    "NO_AXIS_PTS_4 NO_AXIS_PTS_5 NO_RESCALE_X OFFSET_X OFFSET_Y OFFSET_Z OFFSET_4 OFFSET_5 RESERVED RIP_ADDR_W "
    "RIP_ADDR_X RIP_ADDR_Y RIP_ADDR_Z RIP_ADDR_4 RIP_ADDR_5 SRC_ADDR_X SRC_ADDR_Y SRC_ADDR_Z SRC_ADDR_4 "
    "SRC_ADDR_5 SHIFT_OP_X SHIFT_OP_Y SHIFT_OP_Z SHIFT_OP_4 SHIFT_OP_5 STATIC_ADDRESS_OFFSETS "
    "STATIC_RECORD_LAYOUT").split()

MODULE_WRITE_ORDER = (
    "A2ML IF_DATA MOD_PAR MOD_COMMON RECORD_LAYOUT MEASUREMENT CHARACTERISTIC AXIS_PTS BLOB COMPU_METHOD "
    "COMPU_TAB COMPU_VTAB COMPU_VTAB_RANGE FRAME FUNCTION GROUP INSTANCE TRANSFORMER TYPEDEF_AXIS TYPEDEF_BLOB "
    "TYPEDEF_CHARACTERISTIC TYPEDEF_MEASUREMENT TYPEDEF_STRUCTURE UNIT USER_RIGHTS VARIANT_CODING").split()

SCALARS = {"ident": "A2L::Identifier", "string": "A2L::String", "float": "A2L::Float<double>",
           "u16": "A2L::Integer<unsigned short>", "i16": "A2L::Integer<short>",
           "u32": "A2L::Integer<unsigned int>", "i32": "A2L::Integer<int>",
           "u64": "A2L::Integer<unsigned long long>", "i32x5": "A2L::Array<A2L::Integer<int>, 5>"}


def cpp_type(t, owner):
    if t.endswith("..."):
        e = t[:-3]
        if e in ("VAL", "CRITERION"):
            return "A2L::List<%s>" % e
        return "A2L::List<%s>" % SCALARS[e]
    return SCALARS.get(t, "A2L::" + t)


def main():
    simple_names = sorted(list(SIMPLE) + FLAGS)
    block_names = sorted(list(BLOCKS) + EXTERNAL_BLOCKS)
    assert len(simple_names) == 134, len(simple_names)
    assert len(block_names) == 62, len(block_names)
    codes = {n: 0x4001 + i for i, n in enumerate(simple_names)}
    codes.update({n: 0x5001 + i for i, n in enumerate(block_names)})
    assert codes["ROOT"] == 0x406B and codes["VERSION"] == 0x4086
    assert codes["CHARACTERISTIC"] == 0x500B and codes["IF_DATA"] == 0x5019 and codes["MODULE"] == 0x5021
    assert codes["VIRTUAL_CHARACTERISTIC"] == 0x503E

    # Children before parents, so every member type is complete where it is declared.
    order, seen = [], set(EXTERNAL_BLOCKS) | set(SIMPLE) | set(FLAGS)

    def visit(n):
        if n in seen:
            return
        seen.add(n)
        for s in BLOCKS[n][1]:
            visit(s.rstrip("*"))
        order.append(n)

    for n in sorted(BLOCKS):
        visit(n)

    h, c = [], []
    h.append("""// Generated by a2l/tools/gen_keywords.py from its keyword table: edit the table, not this file.
#pragma once

#include <cstdint>

#include "a2l/a2l_a2ml.h"
#include "a2l/a2l_enums.h"
#include "a2l/a2l_ifdata.h"
#include "a2l/a2l_keywordbase.h"
#include "a2l/a2l_object.h"

// <endian.h> names a macro BYTE_ORDER, which would replace the keyword class of that name.
#undef BYTE_ORDER

namespace A2L {
""")
    c.append("""// Generated by a2l/tools/gen_keywords.py from its keyword table: edit the table, not this file.
#include "a2l/a2l_keywords.h"

#include <string_view>

namespace A2L {

extern const std::string_view kSimpleKeywordNames[] = {
""")
    for n in simple_names:
        c.append('    "%s",\n' % n)
    c.append("};\nextern const std::size_t kSimpleKeywordCount = %d;\n\nextern const std::string_view kBlockKeywordNames[] = {\n"
             % len(simple_names))
    for n in block_names:
        c.append('    "%s",\n' % n)
    c.append("};\nextern const std::size_t kBlockKeywordCount = %d;\n\n" % len(block_names))

    def emit_class(name, qual, base, kind, params, subs, info_name, shape, first, conv, nested="",
                   struct_parent=False, member_order=None, write_order=None):
        decl_subs = member_order if member_order else [s.rstrip("*") for s in subs]
        is_list = {s.rstrip("*"): s.endswith("*") for s in subs}
        h.append("class %s final : public %s {\npublic:\n" % (name, base))
        if nested:
            h.append(nested)
        h.append("    static constexpr std::uint16_t kKind = 0x%04X;\n" % kind)
        h.append("    static const KeywordInfo kInfo;\n")
        h.append("    explicit %s(Object* parent);\n    ~%s() override;\n" % (name, name))
        h.append("    Object* child(std::uint32_t index) override;\n")
        h.append("    void parse(ParseContext& context) override;\n    void write(ParseContext& context) override;\n")
        if params or decl_subs:
            h.append("\n")
        for t, m in params:
            h.append("    %s %s;\n" % (cpp_type(t, name), m))
        for s in decl_subs:
            h.append("    A2L::%s<A2L::%s> %s;\n" % ("List" if is_list[s] else "Ptr", s, s))
        h.append("};\n\n")
        # source
        pp = "parent" if struct_parent else "this"
        inits = ["%s(parent, plainKind(kKind))" % base] + ["%s(%s)" % (m, pp) for _, m in params] + \
                ["%s(this)" % s for s in decl_subs]
        c.append("%s::%s(Object* parent)\n    : %s\n{\n}\n\n" % (qual, name, ",\n      ".join(inits)))
        c.append("%s::~%s() = default;\n\n" % (qual, name))
        c.append("Object* %s::child(std::uint32_t index)\n{\n" % qual)
        if params or decl_subs:
            c.append("    switch (index) {\n")
            for i, (_, m) in enumerate(params):
                c.append("    case %d: return &%s;\n" % (i, m))
            for j, s in enumerate(decl_subs):
                c.append("    case kSubKeyword | %d: return &%s;\n" % (j, s))
            c.append("    default: return nullptr;\n    }\n}\n\n")
        else:
            c.append("    (void)index;\n    return nullptr;\n}\n\n")
        sorted_subs = sorted(s.rstrip("*") for s in subs)
        tag = info_name.replace("::", "_")
        if sorted_subs:
            c.append("namespace {\nconst std::string_view k%sSubs[] = {\n" % tag)
            for s in sorted_subs:
                c.append('    "%s",\n' % s)
            c.append("};\nconst std::uint8_t k%sMembers[] = {%s};\n" %
                     (tag, ", ".join(str(decl_subs.index(s)) for s in sorted_subs)))
            if write_order:
                c.append("const std::uint8_t k%sWriteOrder[] = {%s};\n" %
                         (tag, ", ".join(str(decl_subs.index(s)) for s in write_order)))
            c.append("} // namespace\n\n")
        firsts = {"space": "Space", "newline": "NewLine", "each": "SpaceEach"}
        c.append('const KeywordInfo %s::kInfo = {"%s", KeywordInfo::Shape::%s, KeywordInfo::First::%s, %d, %d, '
                 "%s, %s, %d, %s};\n\n" % (
                     qual, info_name.split("::")[0] if shape != "Struct" else "", shape, firsts[first], len(params),
                     conv, ("k%sSubs" % tag) if sorted_subs else "nullptr",
                     ("k%sMembers" % tag) if sorted_subs else "nullptr", len(sorted_subs),
                     ("k%sWriteOrder" % tag) if write_order else "nullptr"))
        c.append("void %s::parse(ParseContext& context) { parseKeyword(context, *this, kInfo); }\n" % qual)
        c.append("void %s::write(ParseContext& context) { writeKeyword(context, *this, kInfo); }\n\n" % qual)

    h.append("// Keywords without a block.\n\n")
    for n in simple_names:
        if n in FLAGS:
            emit_class(n, n, "Flag", codes[n], [], [], n, "Flag", "newline", -1)
        else:
            params, first = SIMPLE[n]
            emit_class(n, n, "Tagged", codes[n], params, [], n, "Tagged", first, -1)
    h.append("// Block keywords, each after the keywords it holds.\n\n")
    for n in order:
        params, subs, first, conv = BLOCKS[n]
        nested = ""
        if n in STRUCTS:
            sname, skind, fields = STRUCTS[n]
            nested_h_start = len(h)
            emit_class(sname, "%s::%s" % (n, sname), "Struct", skind, fields, [], "%s::%s" % (n, sname),
                       "Struct", "space", -1, struct_parent=True)
            nested = "".join("    " + line if line.strip() else line
                             for chunk in h[nested_h_start:] for line in chunk.splitlines(True))
            del h[nested_h_start:]
            nested += "\n"
        member_order = RECORD_LAYOUT_ORDER if n == "RECORD_LAYOUT" else None
        write_order = MODULE_WRITE_ORDER if n == "MODULE" else None
        if n == "RECORD_LAYOUT":
            assert sorted(member_order) == sorted(s.rstrip("*") for s in subs)
        emit_class(n, n, "Block", codes[n], params, subs, n, "Block", first, conv, nested=nested,
                   member_order=member_order, write_order=write_order)
    h.append("} // namespace A2L\n")
    c.append("} // namespace A2L\n")

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "include", "a2l", "a2l_keywords.h"), "w") as f:
        f.write("".join(h))
    with open(os.path.join(root, "src", "a2l_keywords.cpp"), "w") as f:
        f.write("".join(c))


if __name__ == "__main__":
    main()
