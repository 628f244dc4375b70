#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a2l/a2l_loader.h"
#include "a2l_test_support.h"
#include "orvo/orvo_archive.h"
#include "orvo/orvo_units_unit.h"
#include "orvo/orvo_units_unitquantity.h"
#include "orvo/orvo_units_unitsmodel.h"
#include "orvo/orvo_units_unitsystem.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

namespace {

using a2ltest::CollectingReporter;
using a2ltest::inModule;
using orvocom::Kiv;

// Shared declarations: conversions, layouts and the measurements that axes refer to.
const std::string kCommon = R"(
    /begin COMPU_METHOD CM_LIN "" LINEAR "%8.3" "degC" COEFFS_LINEAR 0.1 -40 /end COMPU_METHOD
    /begin COMPU_METHOD CM_RAT "" RAT_FUNC "%4.0" "" COEFFS 0 2 4 0 0 1 /end COMPU_METHOD
    /begin COMPU_METHOD CM_RATBAD "" RAT_FUNC "%4.0" "" COEFFS 1 2 3 0 0 1 /end COMPU_METHOD
    /begin COMPU_METHOD CM_FORM "" FORM "%4.0" "" /begin FORMULA "X1*2" /end FORMULA /end COMPU_METHOD
    /begin COMPU_METHOD CM_VERB "" TAB_VERB "%4.0" "" COMPU_TAB_REF VT_ONOFF /end COMPU_METHOD
    /begin COMPU_METHOD CM_RANGE "" TAB_VERB "%4.0" "" COMPU_TAB_REF VTR_LEVEL /end COMPU_METHOD
    /begin COMPU_METHOD CM_TAB "" TAB_INTP "%4.0" "" COMPU_TAB_REF CT_1 /end COMPU_METHOD
    /begin COMPU_METHOD CM_NOREF "" TAB_VERB "%4.0" "" /end COMPU_METHOD
    /begin COMPU_VTAB VT_ONOFF "" TAB_VERB 2 0 "off" 1 "on" DEFAULT_VALUE "?" /end COMPU_VTAB
    /begin COMPU_VTAB_RANGE VTR_LEVEL "" 1 0 10 "low" /end COMPU_VTAB_RANGE
    /begin COMPU_TAB CT_1 "" TAB_INTP 2 0 0 100 50 DEFAULT_VALUE_NUMERIC -1 /end COMPU_TAB
    /begin RECORD_LAYOUT RL_W FNC_VALUES 1 UWORD ROW_DIR DIRECT /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL_COL FNC_VALUES 1 SWORD COLUMN_DIR DIRECT /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL_ALT FNC_VALUES 1 UWORD ALTERNATE_WITH_X DIRECT /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL_AX AXIS_PTS_X 1 UWORD INDEX_INCR DIRECT /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL_OFF FNC_VALUES 1 UWORD ROW_DIR DIRECT OFFSET_X 2 UWORD /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL_F FNC_VALUES 1 FLOAT32_IEEE ROW_DIR DIRECT /end RECORD_LAYOUT
    /begin MEASUREMENT rpm "speed" UWORD NO_COMPU_METHOD 0 0 0 8000 ECU_ADDRESS 0x1000 /end MEASUREMENT
    /begin MEASUREMENT load "load" UWORD NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x1002 /end MEASUREMENT
)";

struct Loaded {
    orvo::RefCountedGuardedPtr<Kiv> kiv;
    CollectingReporter reporter;
};

std::unique_ptr<Loaded> load(const std::string& body, orvocom::A2LLoadOptions options = {})
{
    auto result = std::make_unique<Loaded>();
    options.reporter = &result->reporter;
    const std::string text = inModule(kCommon + body);
    result->kiv = orvocom::importA2LBuffer(orvo::String("test.a2l"), text.data(), text.size(), options);
    return result;
}

int lineOf(const std::string& body, const std::string& needle)
{
    const std::string text = inModule(kCommon + body);
    const std::size_t at = text.find(needle);
    return at == std::string::npos ? -1 : int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
}

/// The first message whose text holds the part; null when none does.
const A2L::Message* find(const CollectingReporter& r, const std::string& part)
{
    for (const A2L::Message& m : r.messages)
        if (m.text.find(part) != std::string::npos)
            return &m;
    return nullptr;
}

orvocom::MetaObject* object(Kiv& kiv, const char* name)
{
    for (std::int32_t kind : {orvocom::OptionId, orvocom::ParameterId, orvocom::TableId, orvocom::MapId})
        if (orvocom::MetaObject* o = kiv.findObject(kind, orvo::String(name)))
            return o;
    return kiv.findString(orvo::String(name));
}

TEST(A2lLoader, EachElementBecomesItsDefinitionObject)
{
    const std::string body = R"(
    /begin MEASUREMENT m_chan "" UWORD NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2000 READ_WRITE /end MEASUREMENT
    /begin MEASUREMENT m_arr "" SWORD NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2010 ARRAY_SIZE 8 /end MEASUREMENT
    /begin MEASUREMENT m_411 "" UBYTE NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2020 MATRIX_DIM 4 1 1 /end MEASUREMENT
    /begin MEASUREMENT m_23 "" ULONG NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2030 MATRIX_DIM 2 3 /end MEASUREMENT
    /begin MEASUREMENT m_234 "" UBYTE NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2040 MATRIX_DIM 2 3 4 /end MEASUREMENT
    /begin MEASUREMENT m_noaddr "" UBYTE NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0xFFFFFFFF /end MEASUREMENT
    /begin MEASUREMENT m_virt "" UBYTE NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2050 /begin VIRTUAL rpm /end VIRTUAL /end MEASUREMENT
    /begin MEASUREMENT m_ind "" UBYTE NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2060 ADDRESS_TYPE PLONG /end MEASUREMENT
    /begin CHARACTERISTIC c_val "" VALUE 0x3000 RL_W 0 NO_COMPU_METHOD 0 100 ECU_ADDRESS_EXTENSION 2 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_str "" ASCII 0x3010 RL_W 0 NO_COMPU_METHOD 0 0 NUMBER 16 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_str44 "" ASCII 0x3020 RL_W 0 NO_COMPU_METHOD 0 0 MATRIX_DIM 4 4 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_blk "" VAL_BLK 0x3040 RL_COL 0 NO_COMPU_METHOD 0 100 NUMBER 8 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_blk34 "" VAL_BLK 0x3060 RL_W 0 NO_COMPU_METHOD 0 100 MATRIX_DIM 3 4 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_cub "" CUBOID 0x3080 RL_W 0 NO_COMPU_METHOD 0 100 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_alt "" VALUE 0x3090 RL_ALT 0 NO_COMPU_METHOD 0 100 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_off "" VALUE 0x30A0 RL_OFF 0 NO_COMPU_METHOD 0 100 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_noaddr "" VALUE 0xFFFFFFFF RL_W 0 NO_COMPU_METHOD 0 100 /end CHARACTERISTIC
    /begin CHARACTERISTIC c_ro "" VALUE 0x30B0 RL_F 0 NO_COMPU_METHOD 0 100 READ_ONLY /end CHARACTERISTIC
    /begin CHARACTERISTIC c_nomcd "" VALUE 0x30C0 RL_W 0 NO_COMPU_METHOD 0 100 CALIBRATION_ACCESS NOT_IN_MCD_SYSTEM /end CHARACTERISTIC
    /begin AXIS_PTS a_x "" 0x4000 rpm RL_AX 0 NO_COMPU_METHOD 6 0 8000 /end AXIS_PTS
)";
    auto l = load(body);
    Kiv& kiv = *l->kiv;

    struct Case {
        const char* name;
        const char* kind; // "channel", "table", "map", "option", "string" or "" (skipped)
        int x = 0, y = 0;
        std::uint32_t size = 0;
        const char* message = nullptr;
    };
    const std::vector<Case> cases = {
        {"m_chan", "channel", 0, 0, 2},
        {"m_arr", "table", 8, 0, 2},
        {"m_411", "table", 4, 0, 1},
        {"m_23", "map", 2, 3, 4},
        {"m_234", "", 0, 0, 0, "m_234: MEASUREMENTs with > 2 dimensions"},
        {"m_noaddr", "", 0, 0, 0, "m_noaddr: Could not determine object address/size, expected at least ECU_ADDRESS"},
        {"m_virt", "", 0, 0, 0, "Virtual Measurement m_virt not supported"},
        {"m_ind", "", 0, 0, 0, "m_ind: Indirect Addressing not supported"},
        {"c_val", "option", 0, 0, 2},
        {"c_str", "string", 16},
        {"c_str44", "string", 16},
        {"c_blk", "table", 8, 0, 2},
        {"c_blk34", "map", 3, 4, 2},
        {"c_cub", "", 0, 0, 0, "c_cub: CUBOID CHARACTERISTIC not implemented"},
        {"c_alt", "", 0, 0, 0, "c_alt: ALTERNATE_WITH_X Index mode not supported."},
        {"c_off", "", 0, 0, 0, "c_off: Associated RECORD_LAYOUT is not supported."},
        {"c_noaddr", "", 0, 0, 0, "c_noaddr: Could not determine object address/size"},
        {"a_x", "table", 6, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::MetaObject* o = object(kiv, c.name);
        if (!*c.kind) {
            EXPECT_EQ(o, nullptr);
            const A2L::Message* m = find(l->reporter, c.message);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->text, c.message);
            EXPECT_EQ(m->code, 4004);
            EXPECT_EQ(m->location.file, "test.a2l");
            EXPECT_GT(m->location.line, 0);
            continue;
        }
        ASSERT_NE(o, nullptr);
        const std::string kind = c.kind;
        if (kind == "channel")
            EXPECT_NE(o->asParameter(), nullptr);
        else if (kind == "option")
            EXPECT_NE(o->asOption(), nullptr);
        else if (kind == "string") {
            ASSERT_NE(o->asEcuString(), nullptr);
            EXPECT_EQ(o->asEcuString()->length(), c.x);
            continue;
        } else if (kind == "table") {
            ASSERT_NE(o->asTable(), nullptr);
            EXPECT_EQ(o->asTable()->axis().getPointCount(), c.x);
        } else {
            ASSERT_NE(o->asMap(), nullptr);
            EXPECT_EQ(o->asMap()->xAxis().getPointCount(), c.x);
            EXPECT_EQ(o->asMap()->yAxis().getPointCount(), c.y);
        }
        EXPECT_EQ(o->asEcuObject()->dataRef().size, c.size);
    }

    // The exact position of one message: the MEASUREMENT's own line.
    const A2L::Message* dims = find(l->reporter, "m_234:");
    ASSERT_NE(dims, nullptr);
    EXPECT_EQ(dims->location.line, lineOf(body, "/begin MEASUREMENT m_234"));

    auto* chan = kiv.findParameter(orvo::String("m_chan"));
    EXPECT_FALSE(chan->isReadOnly());
    EXPECT_TRUE(kiv.findTable(orvo::String("m_arr"))->isReadOnly());
    EXPECT_TRUE(kiv.findTable(orvo::String("m_arr"))->isSigned());
    EXPECT_EQ(chan->dataRef().address, 0x2000u);
    EXPECT_EQ(kiv.findOption(orvo::String("c_val"))->dataRef().addressExtension, 2);
    EXPECT_EQ(kiv.findTable(orvo::String("c_blk"))->indexMode(), 1); // column order
    auto* ro = kiv.findOption(orvo::String("c_ro"));
    EXPECT_TRUE(ro->isReadOnly());
    EXPECT_EQ(ro->getRawType(), orvocom::Var::Float);
    EXPECT_TRUE(kiv.findOption(orvo::String("c_nomcd"))->isHidden());
    EXPECT_FALSE(kiv.findOption(orvo::String("c_val"))->isReadOnly());

    // Every measurement is flagged and listed under the standard category.
    const orvocom::Category* measurements = kiv.findCategory(orvo::String("A2L.Measurements"));
    ASSERT_NE(measurements, nullptr);
    EXPECT_EQ(measurements->caption(), orvo::String("Measurements"));
    EXPECT_EQ(measurements->getParent(), kiv.findCategory(orvo::String("A2L")));
    EXPECT_TRUE(chan->isInCategory(measurements));
    EXPECT_NE(chan->flags() & 0x100, 0);
    EXPECT_TRUE(kiv.findTable(orvo::String("a_x"))->isInCategory(kiv.findCategory(orvo::String("A2L.AxisPoints"))));
}

TEST(A2lLoader, ConversionsReachTheObjects)
{
    const std::string body = R"(
    /begin MEASUREMENT v_lin "" UWORD CM_LIN 0 0 -40 100 ECU_ADDRESS 0x2000 /end MEASUREMENT
    /begin MEASUREMENT v_rat "" UWORD CM_RAT 0 0 0 100 ECU_ADDRESS 0x2002 /end MEASUREMENT
    /begin MEASUREMENT v_ratbad "" UWORD CM_RATBAD 0 0 0 100 ECU_ADDRESS 0x2004 /end MEASUREMENT
    /begin MEASUREMENT v_form "" UWORD CM_FORM 0 0 0 100 ECU_ADDRESS 0x2006 /end MEASUREMENT
    /begin MEASUREMENT v_verb "" UBYTE CM_VERB 0 0 0 1 ECU_ADDRESS 0x2008 /end MEASUREMENT
    /begin MEASUREMENT v_verb2 "" UBYTE CM_VERB 0 0 0 1 ECU_ADDRESS 0x2009 /end MEASUREMENT
    /begin MEASUREMENT v_range "" UBYTE CM_RANGE 0 0 0 1 ECU_ADDRESS 0x200A /end MEASUREMENT
    /begin MEASUREMENT v_tab "" UBYTE CM_TAB 0 0 0 50 ECU_ADDRESS 0x200B /end MEASUREMENT
    /begin MEASUREMENT v_noref "" UBYTE CM_NOREF 0 0 0 1 ECU_ADDRESS 0x200C /end MEASUREMENT
    /begin MEASUREMENT v_hex "" UWORD NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x200E
      /begin IF_DATA ORVO BASE HEX /end IF_DATA /end MEASUREMENT
    /begin MEASUREMENT v_fmt "" UWORD NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x2010
      PHYS_UNIT "rpm" /begin IF_DATA ORVO FORMAT "##.9" /end IF_DATA /end MEASUREMENT
)";
    auto l = load(body);
    Kiv& kiv = *l->kiv;
    auto channel = [&](const char* name) { return kiv.findParameter(orvo::String(name)); };

    struct Linear {
        const char* name;
        double multiplier, offset;
    };
    for (const Linear& c : std::vector<Linear>{{"v_lin", 0.1, -40}, {"v_rat", 0.5, -2}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(channel(c.name), nullptr);
        EXPECT_DOUBLE_EQ(channel(c.name)->getMultiplier().toDouble(), c.multiplier);
        EXPECT_DOUBLE_EQ(channel(c.name)->getOffset().toDouble(), c.offset);
    }
    auto* lin = channel("v_lin");
    EXPECT_DOUBLE_EQ(lin->rawToReal(orvocom::Var::fromInt32(500), orvocom::Axes::empty()).toDouble(), 10.0);
    EXPECT_EQ(lin->formatText(), orvo::String("#####.999"));
    EXPECT_EQ(lin->ownUnits().unit, orvo::String("degC"));
    // The limits are kept as raw values through the conversion and read back as -40 and 100.
    orvocom::Var low, high;
    lin->getDefinedValidRange(&low, &high);
    EXPECT_DOUBLE_EQ(low.toDouble(), -40.0);
    EXPECT_DOUBLE_EQ(high.toDouble(), 100.0);

    struct Warned {
        const char* text;
        int code;
    };
    for (const Warned& w : std::vector<Warned>{{"v_ratbad COMPU_METHOD Rational Function CM_RATBAD", 4004},
                                               {"v_form COMPU_METHOD CM_FORM", 4004},
                                               {"COMPU_METHOD CM_NOREF does not specify COMPU_TAB_REF", 3010}}) {
        SCOPED_TRACE(w.text);
        const A2L::Message* m = find(l->reporter, w.text);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->code, w.code);
        EXPECT_GT(m->location.line, 0);
    }
    EXPECT_DOUBLE_EQ(channel("v_ratbad")->getMultiplier().toDouble(), channel("rpm")->getMultiplier().toDouble());

    // One enumeration per verbal table, shared; ranges keep both bounds.
    const std::int32_t verb = channel("v_verb")->getEnumerationIndex();
    ASSERT_GE(verb, 0);
    EXPECT_EQ(channel("v_verb2")->getEnumerationIndex(), verb);
    const orvocom::Enumeration* onOff = kiv.getEnumeration(verb);
    EXPECT_EQ(onOff->getName(), orvo::String("VT_ONOFF"));
    ASSERT_EQ(onOff->getItemCount(), 2);
    EXPECT_EQ(onOff->getItem(1).text, orvo::String("on"));
    EXPECT_DOUBLE_EQ(onOff->getItem(1).value.toDouble(), 1.0);
    EXPECT_EQ(onOff->invalidText(), orvo::String("?"));
    const orvocom::Enumeration* level = kiv.getEnumeration(channel("v_range")->getEnumerationIndex());
    ASSERT_EQ(level->getItemCount(), 1);
    EXPECT_EQ(level->getItem(0).text, orvo::String("low"));
    EXPECT_DOUBLE_EQ(level->getItem(0).upperValue.toDouble(), 10.0);

    // A conversion table by points, its default value set and its default text untouched.
    auto* tab = channel("v_tab");
    EXPECT_DOUBLE_EQ(tab->rawToReal(orvocom::Var::fromInt32(50), orvocom::Axes::empty()).toDouble(), 25.0);

    auto* hex = channel("v_hex");
    EXPECT_TRUE(hex->formatText().empty());
    EXPECT_FALSE(hex->isFractional());
    EXPECT_EQ(channel("v_fmt")->formatText(), orvo::String("##.9"));
    EXPECT_EQ(channel("v_fmt")->ownUnits().unit, orvo::String("rpm"));
}

TEST(A2lLoader, FormatsConvertOrReportWhy)
{
    struct Case {
        const char* format;
        const char* result;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"%8.3", "#####.999", {}},
        {"%4.0", "####", {}},
        {"%.2", "#.99", {}},
        {"%3.5", "#.99999", {}},
        {"%8.3f", "#####.999", {}},
        {"%5", "", {"Could not convert format"}},
        {"%-1.2", "", {"Format length field may not be a negative number (with format string \"%-1.2\")", "Could not convert format"}},
        {"%90.1", "", {"Format length field is excessively large (with format string \"%90.1\")", "Could not convert format"}},
        {"%6.41", "", {"Format layout field is excessively large (with format string \"%6.41\")", "Could not convert format"}},
        {"%x.2", "", {"An exception occurred when parsing format string %x.2"}},
        {"%8.", "", {"An exception occurred when parsing format string %8."}},
        {"%99999999999.2", "", {"An exception occurred when parsing format string %99999999999.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto l = load(std::string("/begin MEASUREMENT v \"\" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x10 FORMAT \"") +
                      c.format + "\" /end MEASUREMENT");
        EXPECT_EQ(l->kiv->findParameter(orvo::String("v"))->formatText(), orvo::String(c.result));
        std::vector<std::string> got;
        for (const A2L::Message& m : l->reporter.messages) {
            EXPECT_EQ(m.code, 4007);
            got.push_back(m.text);
        }
        EXPECT_EQ(got, c.messages);
    }
}

TEST(A2lLoader, AxesComeFromDescriptorsAndReferences)
{
    const std::string body = R"(
    /begin AXIS_PTS ax_rpm "" 0x4000 rpm RL_AX 0 NO_COMPU_METHOD 8 0 8000 /end AXIS_PTS
    /begin AXIS_PTS ax_load "" 0x4020 load RL_AX 0 NO_COMPU_METHOD 4 0 100 /end AXIS_PTS
    /begin CHARACTERISTIC k_map "" MAP 0x5000 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR COM_AXIS rpm NO_COMPU_METHOD 8 0 8000 AXIS_PTS_REF ax_rpm /end AXIS_DESCR
      /begin AXIS_DESCR COM_AXIS load NO_COMPU_METHOD 4 0 100 AXIS_PTS_REF ax_load FORMAT "%5.1" /end AXIS_DESCR
    /end CHARACTERISTIC
    /begin CHARACTERISTIC k_dist "" CURVE 0x5100 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR FIX_AXIS rpm NO_COMPU_METHOD 8 0 700 FIX_AXIS_PAR_DIST 0 100 8 /end AXIS_DESCR /end CHARACTERISTIC
    /begin CHARACTERISTIC k_list "" CURVE 0x5200 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 3 0 4
        /begin FIX_AXIS_PAR_LIST 1 2 4 /end FIX_AXIS_PAR_LIST /end AXIS_DESCR /end CHARACTERISTIC
    /begin CHARACTERISTIC k_par "" CURVE 0x5300 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR FIX_AXIS rpm NO_COMPU_METHOD 3 0 4 FIX_AXIS_PAR 0 1 3 /end AXIS_DESCR /end CHARACTERISTIC
    /begin CHARACTERISTIC k_std "" CURVE 0x5400 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR STD_AXIS rpm NO_COMPU_METHOD 3 0 4 /end AXIS_DESCR /end CHARACTERISTIC
    /begin CHARACTERISTIC k_two "" CURVE 0x5500 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR COM_AXIS load NO_COMPU_METHOD 8 0 8000 AXIS_PTS_REF ax_rpm /end AXIS_DESCR /end CHARACTERISTIC
    /begin CHARACTERISTIC k_bad "" CURVE 0x5600 RL_W 0 NO_COMPU_METHOD 0 100
      /begin AXIS_DESCR COM_AXIS rpm NO_COMPU_METHOD 8 0 8000 AXIS_PTS_REF ax_none /end AXIS_DESCR /end CHARACTERISTIC
    /begin GROUP G "" /begin REF_CHARACTERISTIC k_std /end REF_CHARACTERISTIC /end GROUP
)";
    auto l = load(body);
    Kiv& kiv = *l->kiv;
    const std::int32_t rpm = kiv.findParameter(orvo::String("rpm"))->getIndex();
    const std::int32_t load = kiv.findParameter(orvo::String("load"))->getIndex();

    auto* map = kiv.findMap(orvo::String("k_map"));
    ASSERT_NE(map, nullptr);
    auto* axRpm = kiv.findTable(orvo::String("ax_rpm"));
    auto* axLoad = kiv.findTable(orvo::String("ax_load"));
    EXPECT_EQ(map->xAxis().getTable(), axRpm);
    EXPECT_EQ(map->yAxis().getTable(), axLoad);
    EXPECT_EQ(axRpm->getAxisChannelIndex(), rpm);
    EXPECT_EQ(axLoad->getAxisChannelIndex(), load);
    EXPECT_EQ(map->yAxis().formatText(), orvo::String("####.9"));

    auto* dist = kiv.findTable(orvo::String("k_dist"));
    ASSERT_NE(dist, nullptr);
    EXPECT_EQ(dist->axis().getPointCount(), 8);
    EXPECT_DOUBLE_EQ(dist->axis().computedValue(7).toDouble(), 700.0);
    EXPECT_EQ(dist->getAxisChannelIndex(), rpm);
    auto* list = kiv.findTable(orvo::String("k_list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->axis().getPointCount(), 3);
    ASSERT_EQ(list->axis().fixedValues().size(), 3u);
    EXPECT_DOUBLE_EQ(list->axis().fixedValues()[2].toDouble(), 4.0);

    // Refused axes: the object is not made, and a group naming it adds nothing.
    EXPECT_EQ(kiv.findTable(orvo::String("k_par")), nullptr);
    EXPECT_EQ(kiv.findTable(orvo::String("k_std")), nullptr);
    EXPECT_EQ(kiv.findTable(orvo::String("k_bad")), nullptr);
    ASSERT_NE(find(l->reporter, "FIX_AXIS_PAR"), nullptr);
    ASSERT_NE(find(l->reporter, "STD_AXIS"), nullptr);
    const A2L::Message* missing = find(l->reporter, "ax_none");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->code, 2005);
    // The breakpoint table keeps its first input.
    const A2L::Message* differs = find(l->reporter, "Breakpoint table already has an input");
    ASSERT_NE(differs, nullptr);
    EXPECT_EQ(differs->text, "Breakpoint table already has an input \"rpm\" that differs from Input Quantity \"load\"");
    EXPECT_EQ(axRpm->getAxisChannelIndex(), rpm);
    // Removing half-made objects leaves the tables consistent.
    for (std::int32_t i = 0; i < kiv.table(orvocom::TableId)->count(); ++i)
        EXPECT_EQ(kiv.getTable(i)->getIndex(), i);
}

TEST(A2lLoader, CategoriesLinksAndSourceLocations)
{
    const std::string body = R"(
    /begin CHARACTERISTIC c1 "c one" VALUE 0x3000 RL_W 0 NO_COMPU_METHOD 0 100
      DISPLAY_IDENTIFIER c1_disp SYMBOL_LINK "sym" 0 MODEL_LINK "model/c1"
      /begin FUNCTION_LIST F1 /end FUNCTION_LIST
      /begin ANNOTATION ANNOTATION_LABEL "L<1>" ANNOTATION_ORIGIN "o" /begin ANNOTATION_TEXT "a&b" "c" /end ANNOTATION_TEXT /end ANNOTATION
    /end CHARACTERISTIC
    /begin CHARACTERISTIC c2 "" VALUE 0x3002 RL_W 0 NO_COMPU_METHOD 0 100 SYMBOL_LINK "sym2" 16 /end CHARACTERISTIC
    /begin FUNCTION F1 "function one" /begin SUB_FUNCTION F2 /end SUB_FUNCTION /end FUNCTION
    /begin FUNCTION F2 "" /end FUNCTION
    /begin GROUP G1 "group one" /begin FUNCTION_LIST F1 /end FUNCTION_LIST
      /begin REF_CHARACTERISTIC c2 missing /end REF_CHARACTERISTIC /begin REF_MEASUREMENT rpm /end REF_MEASUREMENT /end GROUP
    /begin GROUP G2 "" /begin FUNCTION_LIST F1 /end FUNCTION_LIST /begin SUB_GROUP G2 /end SUB_GROUP /end GROUP
)";
    auto l = load(body);
    Kiv& kiv = *l->kiv;
    auto* c1 = kiv.findOption(orvo::String("c1"));
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->identifier(), orvo::String("c1"));
    EXPECT_EQ(c1->longIdentifier(), orvo::String("c one"));
    EXPECT_EQ(c1->displayIdentifier(), orvo::String("c1_disp"));
    EXPECT_EQ(c1->getAttribute(orvo::String("_v")), orvo::String("sym"));
    EXPECT_FALSE(c1->hasAttribute(orvo::String("_voff")));
    EXPECT_EQ(c1->getAttribute(orvo::String("_mlnk")), orvo::String("model/c1"));
    EXPECT_EQ(kiv.findOption(orvo::String("c2"))->getAttribute(orvo::String("_voff")), orvo::String("16"));
    EXPECT_EQ(c1->description(), orvo::String("<h1>L&lt;1&gt;</h1><i>o</i><p>a&amp;b</p><p>c</p>"));

    // "_f": the position in "_srcfiles" and the line. The measurements come first, from the same file.
    EXPECT_EQ(c1->getAttribute(orvo::String("_f")),
              orvo::String("0,") + orvo::String(std::to_wstring(lineOf(body, "/begin CHARACTERISTIC c1"))));
    const Kiv::MetaEntry* sources = kiv.findMetaEntry(orvo::String("_srcfiles"));
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(*sources, (Kiv::MetaEntry{orvo::String("_srcfiles"), orvo::String("test.a2l")}));

    const orvocom::Category* f1 = kiv.findCategory(orvo::String("F1"));
    const orvocom::Category* f2 = kiv.findCategory(orvo::String("F2"));
    const orvocom::Category* g1 = kiv.findCategory(orvo::String("G1"));
    const orvocom::Category* g2 = kiv.findCategory(orvo::String("G2"));
    ASSERT_TRUE(f1 && f2 && g1 && g2);
    EXPECT_TRUE(c1->isInCategory(f1));
    EXPECT_TRUE(c1->isInCategory(kiv.findCategory(orvo::String("A2L.Characteristics"))));
    EXPECT_EQ(f1->longIdentifier(), orvo::String("function one"));
    EXPECT_EQ(f1->caption(), orvo::String("F1"));
    EXPECT_EQ(g1->caption(), orvo::String("group one"));
    EXPECT_EQ(f2->getParent(), f1);
    EXPECT_EQ(f1->getParent(), g1);
    EXPECT_TRUE(kiv.findOption(orvo::String("c2"))->isInCategory(g1));
    EXPECT_TRUE(kiv.findParameter(orvo::String("rpm"))->isInCategory(g1));
    // The second group's claim on F1 and a group that names itself are refused at the name.
    const A2L::Message* twice = find(l->reporter, "F1: Categories currently may not have multiple parent categories");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->location.line, lineOf(body, "/begin GROUP G2"));
    EXPECT_NE(find(l->reporter, "Group: G2: Categories"), nullptr);
    EXPECT_EQ(g2->getParent(), nullptr);
}

TEST(A2lLoader, IdentityAndXcpSettingsFromTheModule)
{
    const std::string body = R"(
    /begin MOD_PAR "" VERSION "v1.2" ADDR_EPK 0x8000 EPK "EPK-1" ECU "ecu"
      ECU_CALIBRATION_OFFSET 0x100
      SYSTEM_CONSTANT "A" "1" SYSTEM_CONSTANT "B" "2" SYSTEM_CONSTANT "A" "3"
    /end MOD_PAR
    /begin IF_DATA XCP
      /begin PROTOCOL_LAYER 0x0100 10 20 30 40 50 60 70 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE
        SEED_AND_KEY_EXTERNAL_FUNCTION "a.dll" SEED_AND_KEY_EXTERNAL_FUNCTION 5 SEED_AND_KEY_EXTERNAL_FUNCTION "b.dll"
      /end PROTOCOL_LAYER
      /begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 BAUDRATE 500000 SAMPLE_RATE TRIPLE
        /begin DAQ_LIST_CAN_ID 2 FIXED 0x300 /end DAQ_LIST_CAN_ID
        /begin DAQ_LIST_CAN_ID 3 VARIABLE /end DAQ_LIST_CAN_ID
      /end XCP_ON_CAN
      /begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS "10.0.0.2" PACKET_ALIGNMENT PACKET_ALIGNMENT_16 /end XCP_ON_UDP_IP
      /begin XCP_ON_TCP_IP 0x0100 6666 PACKET_ALIGNMENT PACKET_ALIGNMENT_64 /end XCP_ON_TCP_IP
    /end IF_DATA
)";
    auto l = load(body);
    Kiv& kiv = *l->kiv;
    const orvocom::EcuIdentity& id = kiv.identity();
    EXPECT_EQ(id.getString("Name"), orvo::String("M"));
    EXPECT_EQ(id.getString("ProjectName"), orvo::String("P"));
    EXPECT_EQ(id.getString("EPK"), orvo::String("EPK-1"));
    EXPECT_EQ(id.getString("ModuleVersion"), orvo::String("v1.2"));
    EXPECT_EQ(id.getString("FileName"), orvo::String("test"));
    EXPECT_EQ(id.getNumber("ADDR_EPK", 0), double(0x8000));
    EXPECT_EQ(id.getString("FileSha1").size(), 40u);
    EXPECT_NE(kiv.findMetaEntry(orvo::String("IDENTITY")), nullptr);
    EXPECT_EQ(kiv.ecuName(), orvo::String("M"));
    EXPECT_EQ(kiv.endianMode(), 1);

    EXPECT_EQ(kiv.timings, (std::array<std::int32_t, 7>{10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(kiv.xcp.seedAndKeyLibraries, (std::vector<orvo::String>{orvo::String("a.dll"), orvo::String("b.dll")}));
    EXPECT_EQ(kiv.xcp.calibrationOffset, 0x100);

    const orvocom::XcpOnCanSettings& can = kiv.xcp.can;
    EXPECT_EQ(can.canIdMaster, 0x7E0u);
    EXPECT_EQ(can.canIdSlave, 0x7E8u);
    EXPECT_EQ(can.baudRate, 500000u);
    EXPECT_FALSE(can.canIdBroadcast.has_value());
    EXPECT_FALSE(can.samplePoint.has_value());
    EXPECT_EQ(can.sampleRate, 3);
    EXPECT_EQ(can.syncEdge, 0);
    EXPECT_FALSE(can.maxDlcRequired);
    ASSERT_EQ(can.daqListCanIds.size(), 2u);
    EXPECT_EQ(can.daqListCanIds[0].daqListNumber, 2);
    EXPECT_EQ(can.daqListCanIds[0].fixedCanId, 0x300u);
    EXPECT_FALSE(can.daqListCanIds[0].variable);
    EXPECT_EQ(can.daqListCanIds[1].daqListNumber, 3);
    EXPECT_TRUE(can.daqListCanIds[1].variable);

    EXPECT_EQ(kiv.xcp.udp.version, 256);
    EXPECT_EQ(kiv.xcp.udp.port, 5555);
    EXPECT_EQ(kiv.xcp.udp.address, std::optional<std::string>("10.0.0.2"));
    EXPECT_FALSE(kiv.xcp.udp.hostName.has_value());
    EXPECT_EQ(kiv.xcp.udp.packetAlignment, 1);
    EXPECT_EQ(kiv.xcp.tcp.port, 6666);
    EXPECT_EQ(kiv.xcp.tcp.packetAlignment, 0);

    const Kiv::MetaEntry* constants = kiv.findMetaEntry(orvo::String("SYSTEM_CONSTANTS"));
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(*constants, (Kiv::MetaEntry{orvo::String("SYSTEM_CONSTANTS"), orvo::String("A"), orvo::String("3"),
                                          orvo::String("B"), orvo::String("2")}));

    // The port settings read the same blocks from a parsed file.
    A2L::File file;
    CollectingReporter r;
    a2ltest::parse(file, inModule(body), &r);
    orvocom::XcpOnCanSettings can2;
    ASSERT_TRUE(orvocom::readXcpOnCan(file, can2));
    EXPECT_EQ(can2, can);
    orvocom::XcpOnIpSettings udp;
    ASSERT_TRUE(orvocom::readXcpOnUdpIp(file, udp));
    EXPECT_EQ(udp, kiv.xcp.udp);
    A2L::File bare;
    a2ltest::parse(bare, inModule(""), &r);
    EXPECT_FALSE(orvocom::readXcpOnCan(bare, can2));
    EXPECT_FALSE(orvocom::readXcpOnTcpIp(bare, udp));

    // Without XCP blocks: the empty definition's settings.
    auto plain = load("");
    EXPECT_EQ(plain->kiv->timings, (std::array<std::int32_t, 7>{500, 500, 500, 500, 500, 500, 500}));
    EXPECT_TRUE(plain->kiv->xcp.seedAndKeyLibraries.empty());
    EXPECT_TRUE(plain->kiv->xcp.can.maxDlcRequired);
}

TEST(A2lLoader, MemorySegmentsBecomeRegions)
{
    const std::string segments = R"(
    /begin MOD_PAR ""
      /begin MEMORY_SEGMENT CAL "cal data" DATA FLASH INTERN 0x80000000 0x1000 -1 -1 -1 -1 -1
        /begin IF_DATA XCP
          /begin SEGMENT 1 2 3 0 0
            /begin CHECKSUM XCP_CRC_16_CITT /end CHECKSUM
            /begin ADDRESS_MAPPING 0x80000000 0xA0000000 0x1000 /end ADDRESS_MAPPING
            /begin PAGE 0 ECU_ACCESS_WITH_XCP_ONLY XCP_READ_ACCESS_WITH_ECU_ONLY XCP_WRITE_ACCESS_NOT_ALLOWED INIT_SEGMENT 0 /end PAGE
            /begin PAGE 1 ECU_ACCESS_DONT_CARE XCP_READ_ACCESS_DONT_CARE XCP_WRITE_ACCESS_WITH_XCP_ONLY /end PAGE
          /end SEGMENT
        /end IF_DATA
      /end MEMORY_SEGMENT
      /begin MEMORY_SEGMENT CODE1 "" CODE FLASH INTERN 0x90000000 0x100 -1 -1 -1 -1 -1 /end MEMORY_SEGMENT
      /begin MEMORY_SEGMENT BSW_Cals "" DATA RAM INTERN 0x70000000 0x100 -1 -1 -1 -1 -1 /end MEMORY_SEGMENT
    /end MOD_PAR
    /begin CHARACTERISTIC in_cal "" VALUE 0x80000FFE RL_W 0 NO_COMPU_METHOD 0 100 ECU_ADDRESS_EXTENSION 3 /end CHARACTERISTIC
)";
    {
        orvocom::A2LLoadOptions options;
        options.nonCalibrationSegments = {"BSW_Cals"};
        auto l = load(segments, options);
        Kiv& kiv = *l->kiv;
        ASSERT_EQ(kiv.regions().count(), 3);
        const orvocom::Region* cal = kiv.getRegion(0);
        EXPECT_EQ(cal->getName(), orvo::String("CAL"));
        EXPECT_EQ(cal->longIdentifier(), orvo::String("cal data"));
        EXPECT_EQ(cal->memoryType(), 4);
        EXPECT_EQ(cal->kind(), 3);
        EXPECT_TRUE(cal->isStored());
        EXPECT_EQ(cal->start().address, 0x80000000u);
        EXPECT_EQ(cal->start().addressExtension, 3);
        EXPECT_EQ(cal->getRange().size, 0x1000u);
        const orvocom::XcpSegmentInfo& info = cal->xcpSegment;
        EXPECT_EQ(info.segmentNumber, 1);
        EXPECT_EQ(info.pageCount, 2);
        EXPECT_EQ(info.checksumType, 8);
        EXPECT_EQ(info.mappingDestination, std::int32_t(0xA0000000u));
        ASSERT_EQ(info.pages.size(), 2u);
        EXPECT_EQ(info.pages[0].ecuAccess, 2);
        EXPECT_EQ(info.pages[0].xcpReadAccess, 3); // unlisted keyword
        EXPECT_EQ(info.pages[0].xcpWriteAccess, 0);
        EXPECT_EQ(info.pages[0].initSegment, 0);
        EXPECT_EQ(info.pages[1].pageNumber, 1);
        EXPECT_EQ(info.pages[1].xcpWriteAccess, 2);
        EXPECT_EQ(info.pages[1].initSegment, -1);
        EXPECT_FALSE(kiv.getRegion(1)->isStored()); // CODE
        EXPECT_FALSE(kiv.getRegion(2)->isStored()); // named not for calibration
        EXPECT_EQ(kiv.getRegion(2)->memoryType(), 5);
    }
    {
        orvocom::A2LLoadOptions options;
        options.importSegments = false;
        EXPECT_EQ(load(segments, options)->kiv->regions().count(), 0);
    }
    {
        // Clearing: a region without characteristics is no longer for calibration.
        orvocom::A2LLoadOptions options;
        options.clearEmptyRegions = true;
        auto l = load(segments, options);
        EXPECT_TRUE(l->kiv->getRegion(0)->isStored());
        EXPECT_FALSE(l->kiv->getRegion(2)->isStored());
    }
    {
        // Covering: characteristics outside every non-RAM region get one derived region; one
        // ending at a region's last byte needs none.
        orvocom::A2LLoadOptions options;
        options.coverObjects = true;
        std::string body = segments;
        for (int i = 0; i < 128; ++i)
            body += "/begin CHARACTERISTIC out" + std::to_string(i) + " \"\" VALUE " + std::to_string(0x80010000 + 2 * i) +
                    " RL_W 0 NO_COMPU_METHOD 0 100 /end CHARACTERISTIC\n";
        auto l = load(body, options);
        Kiv& kiv = *l->kiv;
        ASSERT_EQ(kiv.regions().count(), 4);
        const orvocom::Region* derived = kiv.getRegion(3);
        EXPECT_EQ(derived->getName(), orvo::String("__rgn_0000000080010000_256"));
        EXPECT_EQ(derived->memoryType(), 2);
        EXPECT_EQ(derived->getRange().size, 256u);
        EXPECT_TRUE(derived->isStored());
    }
}

TEST(A2lLoader, FailuresAndWarningsOfTheWholeLoad)
{
    const auto text = [](const std::string& body) { return inModule(kCommon + body); };
    const std::string undeclared = "/begin CHARACTERISTIC c \"\" VALUE 0x10 RL_NONE 0 NO_COMPU_METHOD 0 1 /end CHARACTERISTIC";
    {
        // Without a reporter: the undeclared layout throws, unsupported features say nothing.
        const std::string t = text(undeclared);
        EXPECT_THROW(orvocom::importA2LBuffer(orvo::String("t.a2l"), t.data(), t.size(), {}), A2L::ReporterError);
        const std::string quiet = text("/begin CHARACTERISTIC c \"\" CUBOID 0x10 RL_W 0 NO_COMPU_METHOD 0 1 /end CHARACTERISTIC");
        EXPECT_NO_THROW(orvocom::importA2LBuffer(orvo::String("t.a2l"), quiet.data(), quiet.size(), {}));
    }
    {
        // With one: the reference error, then the loader's own warning.
        auto l = load(undeclared);
        ASSERT_GE(l->reporter.messages.size(), 2u);
        EXPECT_EQ(l->reporter.messages[0].code, 2005);
        EXPECT_EQ(l->reporter.messages[0].text, "RL_NONE");
        EXPECT_EQ(l->reporter.messages[1].text, "c: Could not find associated RECORD_LAYOUT");
        EXPECT_EQ(l->kiv->findOption(orvo::String("c")), nullptr);
    }
    {
        // A syntax error as the last problem refuses the description.
        CollectingReporter r;
        orvocom::A2LLoadOptions options;
        options.reporter = &r;
        const std::string t = text("/begin MEASUREMENT x \"\" UWORD NO_COMPU_METHOD 0 0 0 1 /end CHARACTERISTIC");
        try {
            orvocom::importA2LBuffer(orvo::String("t.a2l"), t.data(), t.size(), options);
            ADD_FAILURE() << "no exception";
        } catch (const orvo::ArchiveException& e) {
            EXPECT_NE(std::string(e.what()).find("Failed to load A2L file: "), std::string::npos);
        }
    }
    {
        // Two MODULEs: the first is loaded, one warning at the second.
        CollectingReporter r;
        orvocom::A2LLoadOptions options;
        options.reporter = &r;
        const std::string t = "ASAP2_VERSION 1 71\n/begin PROJECT P \"\"\n/begin MODULE A \"\" /end MODULE\n"
                              "/begin MODULE B \"\" /end MODULE\n/end PROJECT\n";
        auto kiv = orvocom::importA2LBuffer(orvo::String("t.a2l"), t.data(), t.size(), options);
        EXPECT_EQ(kiv->ecuName(), orvo::String("A"));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].code, 4004);
        EXPECT_EQ(r.messages[0].location.line, 4);
    }
    {
        // DEPOSIT DIFFERENCE: categories, identity and XCP settings, but no objects or constants.
        auto l = load(R"(/begin MOD_COMMON "" DEPOSIT DIFFERENCE /end MOD_COMMON
            /begin MOD_PAR "" SYSTEM_CONSTANT "A" "1" /end MOD_PAR
            /begin IF_DATA XCP /begin PROTOCOL_LAYER 1 11 /end PROTOCOL_LAYER /end IF_DATA)");
        Kiv& kiv = *l->kiv;
        EXPECT_EQ(kiv.table(orvocom::ParameterId)->count(), 0);
        EXPECT_EQ(kiv.table(orvocom::CategoryId)->count(), 4);
        EXPECT_EQ(kiv.timings[0], 11);
        EXPECT_EQ(kiv.timings[1], 500);
        EXPECT_EQ(kiv.findMetaEntry(orvo::String("SYSTEM_CONSTANTS")), nullptr);
        EXPECT_NE(kiv.findMetaEntry(orvo::String("_srcfiles")), nullptr);
        EXPECT_NE(find(l->reporter, "DEPOSIT mode other than ABSOLUTE is not supported"), nullptr);
    }
    {
        // Ignored keywords and CALIBRATION_ACCESS OFFLINE_CALIBRATION.
        auto l = load(R"(/begin CHARACTERISTIC c "" VALUE 0x10 RL_W 1.5 NO_COMPU_METHOD 0 1 MAX_REFRESH 1 1
            CALIBRATION_ACCESS OFFLINE_CALIBRATION STEP_SIZE 1 /end CHARACTERISTIC)");
        for (const char* t : {"c: Ignored MAX_REFRESH", "c: Ignored STEP_SIZE", "MaxDiff", "OFFLINE_CALIBRATION"}) {
            SCOPED_TRACE(t);
            const A2L::Message* m = find(l->reporter, t);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->text, t);
        }
        EXPECT_TRUE(l->kiv->findOption(orvo::String("c"))->isReadOnly());
    }
    {
        // Values that do not fit their XCP field, and descriptions without PROJECT.
        const std::string big = text("/begin MOD_PAR \"\" /begin MEMORY_SEGMENT S \"\" DATA FLASH INTERN 0 16 -1 -1 -1 -1 -1 "
                                     "/begin IF_DATA XCP /begin SEGMENT 0 1 0 0 0 /begin PAGE 256 /end PAGE /end SEGMENT "
                                     "/end IF_DATA /end MEMORY_SEGMENT /end MOD_PAR");
        CollectingReporter r;
        orvocom::A2LLoadOptions options;
        options.reporter = &r;
        EXPECT_THROW(orvocom::importA2LBuffer(orvo::String("t.a2l"), big.data(), big.size(), options), A2L::bad_numeric_cast);
        const std::string none = "ASAP2_VERSION 1 71\n";
        EXPECT_THROW(orvocom::importA2LBuffer(orvo::String("t.a2l"), none.data(), none.size(), options), std::exception);
    }
}

TEST(A2lLoader, LongChainsOfCurveAxesEndInRefusalsNotInDeepRecursion)
{
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "/begin CHARACTERISTIC k" + std::to_string(i) + " \"\" CURVE " + std::to_string(0x1000 + 8 * i) +
                " RL_W 0 NO_COMPU_METHOD 0 1 /begin AXIS_DESCR CURVE_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 1"
                " CURVE_AXIS_REF k" + std::to_string(i + 1) + " /end AXIS_DESCR /end CHARACTERISTIC\n";
    body += "/begin CHARACTERISTIC k200 \"\" VAL_BLK 0x9000 RL_W 0 NO_COMPU_METHOD 0 1 NUMBER 4 /end CHARACTERISTIC\n";
    auto l = load(body);
    Kiv& kiv = *l->kiv;
    // The first import runs out of depth and fails back to k0; the pass then loads the rest.
    EXPECT_EQ(kiv.findTable(orvo::String("k0")), nullptr);
    ASSERT_NE(kiv.findTable(orvo::String("k199")), nullptr);
    EXPECT_EQ(kiv.findTable(orvo::String("k199"))->axis().getTable(), kiv.findTable(orvo::String("k200")));
}

TEST(A2lLoader, ObjectsOfOneUnitShareTheirUserScalar)
{
    auto units = std::make_shared<orvo::units::UnitSystem>();
    orvo::units::UnitQuantity speed(orvo::String("enginespeed"), orvo::String("Engine Speed"));
    for (const char* id : {"rpm", "rpm2"}) {
        // Two units of one quantity sharing the symbol rpm.
        orvo::units::Unit unit(orvo::String(id), orvo::String("rpm"), orvo::String(id), 1, 0);
        unit.id.quantity = speed.id;
        speed.units.push_back(unit);
    }
    orvo::units::UnitsModel builtin(units->builtin());
    builtin.appendQuantity(speed);
    units->setBuiltinUnits(builtin);
    orvocom::A2LLoadOptions options;
    options.unitSystem = units;
    auto l = load(R"(
    /begin MEASUREMENT s1 "" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x10 PHYS_UNIT "enginespeed:rpm" /end MEASUREMENT
    /begin MEASUREMENT s2 "" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x12 PHYS_UNIT "enginespeed:rpm" /end MEASUREMENT
    /begin MEASUREMENT s3 "" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x14 PHYS_UNIT "enginespeed:rpm2" /end MEASUREMENT
    /begin MEASUREMENT s4 "" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x16 PHYS_UNIT "nothing" /end MEASUREMENT
)", options);
    Kiv& kiv = *l->kiv;
    const orvocom::UserScalar* first = kiv.findUserScalar(orvo::String("Engine Speed [rpm] Scalar"));
    ASSERT_NE(first, nullptr);
    const orvocom::UserScalar* named = kiv.findUserScalar(orvo::String("Engine Speed [rpm]"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(first->chainedScalarIndex(), named->getIndex());
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(kiv.findParameter(orvo::String("s1"))->userScalarIndex(), first->getIndex());
    EXPECT_EQ(kiv.findParameter(orvo::String("s2"))->userScalarIndex(), first->getIndex());
    const orvocom::UserScalar* other = kiv.findUserScalar(orvo::String("Engine Speed2 Scalar"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(kiv.findParameter(orvo::String("s3"))->userScalarIndex(), other->getIndex());
    EXPECT_LT(kiv.findParameter(orvo::String("s4"))->userScalarIndex(), 0);
}

} // namespace
