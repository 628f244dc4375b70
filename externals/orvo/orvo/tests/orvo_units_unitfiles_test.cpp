#include "orvo/orvo_units_unitsystem.h"

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_exception.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using orvo::Archive;
using orvo::ArchiveElementScope;
using orvo::ArchiveXml;
using orvo::String;
using orvo::units::makeUnitSystem;
using orvo::units::Unit;
using orvo::units::UnitConversion;
using orvo::units::UnitID;
using orvo::units::UnitQuantity;
using orvo::units::UnitsModel;

UnitsModel fromXml(const wchar_t* xml)
{
    UnitsModel m;
    m.fromXmlString(xml);
    return m;
}

void loadInto(orvo::units::UnitSystem& system, const wchar_t* xml)
{
    ArchiveXml ar(Archive::Load);
    ar.readFromString(xml);
    ArchiveElementScope scope(ar, L"units");
    system.loadUserUnits(ar);
}

TEST(UnitFilesTest, SaveAndReadBackKeepsUnitsButNotOverrideFlags)
{
    UnitsModel user;
    UnitQuantity& q = user.addQuantity("pressure", "Pressure");
    q.override = true;
    q.description = "mine";
    q.attributes["colour"] = "red";
    Unit psi(String("Pounds"), String("lb/in2"), 0.000145037738, 0);
    psi.aliases = {"PSI", "psia"};
    q.addUnit(psi);
    Unit kpsi(String("Kilo psi"), String("kpsi"), 1.45037738e-07, 0);
    kpsi.base = "lb/in2";
    kpsi.relative = {0.001, 0};
    kpsi.description = "relative";
    q.addUnit(kpsi);

    String xml;
    user.toXmlString(xml);
    EXPECT_EQ(wxNOT_FOUND, xml.Find(L"override"));
    EXPECT_NE(wxNOT_FOUND, xml.Find(L"<aliases"));
    EXPECT_NE(wxNOT_FOUND, xml.Find(L"<item>PSI</item>"));
    EXPECT_NE(wxNOT_FOUND, xml.Find(L"rel_m=\"0.001\" rel_c=\"0\" rel=\"lb/in2\""));
    EXPECT_EQ(std::size_t(xml.Find(L"rel_m")), xml.rfind(L"rel_m")); // only the relative unit writes its pair
    const UnitsModel back = fromXml(xml.wc_str());
    ASSERT_EQ(1, back.quantityCount());
    const UnitQuantity& r = back.quantity(0);
    EXPECT_FALSE(r.override);
    EXPECT_EQ(String("mine"), r.description);
    EXPECT_EQ(String("red"), r.attributes.at("colour"));
    ASSERT_EQ(2, r.unitCount());
    const Unit& u = r.units[0];
    EXPECT_EQ(UnitID("lb/in2", "pressure"), u.id);
    EXPECT_EQ(String("Pounds"), u.name);
    EXPECT_TRUE(u.user);
    EXPECT_EQ((std::vector<String>{"PSI", "psia"}), u.aliases);
    EXPECT_DOUBLE_EQ(0.000145037738, u.fromBase.factor); // the XML archive keeps full precision
    EXPECT_EQ(0.0, u.relative.factor); // not written for a unit without a relative source
    const Unit& k = r.units[1];
    EXPECT_EQ(String("lb/in2"), k.base);
    EXPECT_DOUBLE_EQ(0.001, k.relative.factor);
    EXPECT_EQ(String("relative"), k.description);

    // Reading appends to what the model holds.
    UnitsModel twice = fromXml(xml.wc_str());
    twice.fromXmlString(xml);
    EXPECT_EQ(2, twice.quantityCount());
}

TEST(UnitFilesTest, OneConversionPairIsCompletedWhenMerged)
{
    auto system = makeUnitSystem();
    loadInto(*system, LR"(<units><quantity id="pressure" name="Pressure">
        <unit id="pressure:hbar" long_name="old" name="Hectobar" display_unit="x" unit="hbar" rel_m="0.1" rel="bar"/>
        <unit id="pressure:dPa" name="Decipascal" unit="dPa" m="10" c="0"/>
        <unit id="pressure:cbar" name="Centibar" unit="cbar" rel_m="100" user_src="pressure:bar"/>
      </quantity></units>)");
    const UnitQuantity* p = system->merged().findQuantity("pressure");
    const Unit* hbar = p->findById(UnitID("hbar", ""));
    ASSERT_NE(nullptr, hbar);
    EXPECT_EQ(String("Hectobar"), hbar->name);
    EXPECT_EQ(String("hbar"), hbar->symbol);
    EXPECT_NEAR(1e-6, hbar->fromBase.factor, 1e-20);
    EXPECT_NEAR(10.0, p->findById(UnitID("dPa", ""))->relative.factor, 1e-12);
    EXPECT_EQ(String("bar"), p->findById(UnitID("cbar", ""))->base);
    EXPECT_NEAR(1e-3, p->findById(UnitID("cbar", ""))->fromBase.factor, 1e-15);
    EXPECT_NEAR(1e-6, system->user().quantity(0).units[0].fromBase.factor, 1e-20);

    UnitConversion c;
    ASSERT_TRUE(system->convert(UnitID("hbar", "pressure"), UnitID("psi", "pressure"), c));
    EXPECT_NEAR(1e6 / 6894.757293168, c.apply(1), 1e-7);
    ASSERT_TRUE(system->convert(UnitID("cbar", "pressure"), UnitID("kPa", "pressure"), c));
    EXPECT_NEAR(1.0, c.apply(1), 1e-12);
}

TEST(UnitFilesTest, BadUnitFilesAreReportedAndTheUnitsStay)
{
    struct Case
    {
        const char* name;
        const wchar_t* xml;
        const char* error;
    };
    const Case cases[] = {
        {"relative source of another quantity",
         LR"(<units><quantity id="pressure"><unit id="pressure:x" m="1" rel="speed:m/s"/></quantity></units>)",
         "relative unit quanitity does not match unit ID"},
        {"relative source that does not exist",
         LR"(<units><quantity id="pressure" name="Pressure"><unit id="pressure:x" rel_m="2" rel="nope"/></quantity></units>)",
         "UnitGraph: Relative unit 'pressure:nope' not found for quantity 'pressure' (\"Pressure\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto system = makeUnitSystem();
        Unit hpa(String("Hecto"), String("hPa"), 0.01, 0);
        hpa.id.quantity = "pressure";
        system->addUserUnit(hpa);
        int changes = 0;
        system->changed.connect([&] { ++changes; });
        String message;
        try {
            loadInto(*system, c.xml);
        } catch (const orvo::Exception& e) {
            message = e.message();
        }
        EXPECT_EQ(String(c.error), message);
        EXPECT_EQ(0, changes);
        ASSERT_EQ(1, system->user().quantityCount());
        EXPECT_EQ(1, system->user().quantity(0).unitCount());
        EXPECT_EQ(18, system->merged().findQuantity("pressure")->unitCount());
    }
}

TEST(UnitFilesTest, QuantityWithoutIdIsSkippedWithAReport)
{
    ArchiveXml ar(Archive::Load);
    ar.readFromString(LR"(<units><quantity name="nameless"><unit id="x" m="1"/></quantity>
        <quantity id="luminosity"><unit id="luminosity:cd" m="1" c="0"/></quantity></units>)");
    std::vector<String> reports;
    ar.errorSignal().connect([&](String text) { reports.push_back(text); });
    UnitsModel m;
    {
        ArchiveElementScope scope(ar, L"units");
        m.serialize(ar);
    }
    EXPECT_EQ(std::vector<String>{"Loading units: Ignored 'quantity' with empty 'id' attribute"}, reports);
    ASSERT_EQ(1, m.quantityCount());
    EXPECT_EQ(String("luminosity"), m.quantity(0).id);
    EXPECT_EQ(1, m.quantity(0).unitCount());
}

TEST(UnitFilesTest, MalformedFileFailsToOpenAndTheDefaultsStay)
{
    const auto path = std::filesystem::temp_directory_path() / ("orvo_units_bad_" + std::to_string(::getpid()) + ".orvxu");
    {
        std::ofstream out(path);
        out << "<units><quantity id=\"pressure\"><unit id=\"pressure:x\" m=\"1\"></quantity>";
    }
    auto system = makeUnitSystem();
    bool failed = false;
    try {
        ArchiveXml ar(String(path.wstring()), Archive::Load);
        ArchiveElementScope scope(ar, L"units");
        system->loadUserUnits(ar);
    } catch (const orvo::Exception&) {
        failed = true;
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(failed);
    EXPECT_EQ(0, system->user().quantityCount());
    EXPECT_EQ(35, system->merged().quantityCount());
    EXPECT_EQ(17, system->merged().findQuantity("pressure")->unitCount());
}

} // namespace
