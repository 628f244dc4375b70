#include "orvocom/orvocom_kiv.h"

#include "orvo/orvo_units_unitsmodel.h"
#include "orvo/orvo_units_unitconversion.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvocom;
using KivPtr = orvo::RefCountedGuardedPtr<Kiv>;
using Getter = std::function<std::int32_t()>;

/// Empty when equal; otherwise where the two first differ, with the printable bytes before it.
std::string firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return std::string();
    std::string before;
    for (std::size_t i = at > 48 ? at - 48 : 0; i < at; ++i)
        before += (a[i] >= 32 && a[i] < 127) ? char(a[i]) : '.';
    return "offset " + std::to_string(at) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
           " after \"" + before + "\"";
}

std::vector<std::uint8_t> save(Kiv& kiv, std::int32_t version = Kiv::NewestFileVersion)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    kiv.serialize(ar);
    return ar.content();
}

KivPtr load(const std::vector<std::uint8_t>& bytes)
{
    // The writer leaves the verification field zero; package data carries the code.
    static const std::uint8_t key[] = {'e', 'd'};
    KivArchive out;
    out.startMemoryWrite();
    out.writeBytes(bytes.data(), bytes.size());
    KivArchive in;
    in.fromPackageData(key, out.toPackageData(key));
    KivPtr kiv(new Kiv);
    kiv->serialize(in);
    return kiv;
}

template <class T>
T* named(Kiv& kiv, const wchar_t* name)
{
    auto* item = static_cast<T*>(kiv.addItem(std::make_unique<T>(&kiv)));
    item->KivItem::setName(name);
    return item;
}

// An axis that takes its points from a table, and one whose start comes from an option.
void tableSourced(Axis& axis, std::int32_t table)
{
    axis.setSourceFlags(Axis::FlagEncoding | Axis::TableSourcedFlag);
    axis.setSourceIndex(table);
}

void startFromOption(Axis& axis, std::int32_t option)
{
    axis.setSourceFlags(Axis::FlagEncoding | Axis::StartFromOptionFlag);
    axis.setStartValue(Var::fromInt32(option));
}

/// One reference to an object of the removed kind: made by a fresh referencing object.
struct Reference
{
    const char* what;
    std::function<Getter(Kiv&, std::int32_t target)> make;
};

struct RemovalCase
{
    const char* kind;
    std::function<void(Kiv&, std::int32_t n)> addTarget;
    std::function<bool(Kiv&, std::int32_t index)> remove;
    KivObjectId table;
    std::vector<Reference> references;
    /// Channels name their map by its 1-based number, 0 for none.
    bool oneBased = false;
};

std::vector<RemovalCase> removalCases()
{
    const auto channel = [](Kiv& kiv) { return named<Parameter>(kiv, L"ref channel"); };
    const auto option = [](Kiv& kiv) { return named<Option>(kiv, L"ref option"); };
    const auto scalar = [](Kiv& kiv) { return named<UserScalar>(kiv, L"ref scalar"); };
    const auto table = [](Kiv& kiv) { return named<Table>(kiv, L"ref table"); };
    const auto map = [](Kiv& kiv) { return named<Map>(kiv, L"ref map"); };
    const auto list = [](Kiv& kiv) { return named<ParameterTable>(kiv, L"ref list"); };
    const auto logMap = [](Kiv& kiv) { return named<LogMap>(kiv, L"ref log map"); };

    std::vector<RemovalCase> cases;
    cases.push_back({"user scalar",
                     [](Kiv& kiv, std::int32_t n) { kiv.createUserScalar()->KivItem::setName(L"us" + std::to_wstring(n)); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeUserScalar(i); },
                     UserScalarId,
                     {
                         {"channel", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* c = channel(kiv);
                              c->setUserScalarIndex(t);
                              return [c] { return c->userScalarIndex(); };
                          }},
                         {"option", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* o = option(kiv);
                              o->setUserScalarIndex(t);
                              return [o] { return o->userScalarIndex(); };
                          }},
                         {"chained scalar", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* s = scalar(kiv);
                              s->setChainedScalarIndex(t);
                              return [s] { return s->chainedScalarIndex(); };
                          }},
                         {"table and its axis", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* x = table(kiv);
                              x->setUserScalarIndex(t);
                              x->axis().setUserScalarIndex(t);
                              return [x] { return x->userScalarIndex() == x->axis().userScalarIndex() ? x->userScalarIndex() : -99; };
                          }},
                         {"map and both axes", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* m = map(kiv);
                              m->setUserScalarIndex(t);
                              m->setXUserScalarIndex(std::int16_t(t));
                              m->setYUserScalarIndex(std::int16_t(t));
                              return [m] {
                                  const bool same = m->xAxis().userScalarIndex() == m->userScalarIndex() &&
                                                    m->yAxis().userScalarIndex() == m->userScalarIndex();
                                  return same ? m->userScalarIndex() : -99;
                              };
                          }},
                         {"channel table axis", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = list(kiv);
                              l->axis().setUserScalarIndex(t);
                              return [l] { return l->axis().userScalarIndex(); };
                          }},
                     }});
    cases.push_back({"map",
                     [](Kiv& kiv, std::int32_t n) { kiv.createMap()->KivItem::setName(L"map" + std::to_wstring(n)); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeMap(i); },
                     MapId,
                     {
                         {"channel's linked map number", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* c = channel(kiv);
                              c->setLinkedMapNumber(std::uint16_t(t + 1));
                              return [c] { return std::int32_t(c->linkedMapNumber()); };
                          }},
                         {"log map base", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = logMap(kiv);
                              l->setMapBaseIndex(t);
                              return [l] { return l->mapBaseIndex() + 1; };
                          }},
                     },
                     true});
    cases.push_back({"table",
                     [](Kiv& kiv, std::int32_t n) { kiv.createTable()->KivItem::setName(L"tab" + std::to_wstring(n)); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeTable(i); },
                     TableId,
                     {
                         {"map axes", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* m = map(kiv);
                              tableSourced(m->xAxis(), t);
                              tableSourced(m->yAxis(), t);
                              return [m] { return m->xAxis().sourceIndex() == m->yAxis().sourceIndex() ? m->xAxis().sourceIndex() : -99; };
                          }},
                         {"table axis", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* x = table(kiv);
                              tableSourced(x->axis(), t);
                              return [x] { return x->axis().sourceIndex(); };
                          }},
                         {"channel table axis", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = list(kiv);
                              tableSourced(l->axis(), t);
                              return [l] { return l->axis().sourceIndex(); };
                          }},
                     }});
    cases.push_back({"option",
                     [](Kiv& kiv, std::int32_t n) { kiv.createOption()->KivItem::setName(L"opt" + std::to_wstring(n)); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeOption(i); },
                     OptionId,
                     {
                         {"user scalar options", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* s = scalar(kiv);
                              s->setScalarOptionIndex(t);
                              s->setOffsetOptionIndex(t);
                              s->setDynamicScalarOptionIndex(t);
                              return [s] {
                                  const bool same = s->offsetOptionIndex() == s->scalarOptionIndex() &&
                                                    s->dynamicScalarOptionIndex() == s->scalarOptionIndex();
                                  return same ? s->scalarOptionIndex() : -99;
                              };
                          }},
                         {"table name and axis start", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* x = table(kiv);
                              x->setDynamicNameOption(t);
                              startFromOption(x->axis(), t);
                              return [x] { return x->axis().getStartOptionIndex() == x->dynamicNameOption() ? x->dynamicNameOption() : -99; };
                          }},
                         {"map name and axis options", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* m = map(kiv);
                              m->setDynamicNameOption(t);
                              m->xAxis().setIndirectChannelOptionIndex(t);
                              m->yAxis().setIndirectTableOptionIndex(t);
                              return [m] {
                                  const bool same = m->xAxis().indirectChannelOptionIndex() == m->dynamicNameOption() &&
                                                    m->yAxis().indirectTableOptionIndex() == m->dynamicNameOption();
                                  return same ? m->dynamicNameOption() : -99;
                              };
                          }},
                         {"channel table name and axis", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = list(kiv);
                              l->setDynamicNameOption(t);
                              l->axis().setIndirectChannelOptionIndex(t);
                              return [l] { return l->axis().indirectChannelOptionIndex() == l->dynamicNameOption() ? l->dynamicNameOption() : -99; };
                          }},
                         {"log map name", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = logMap(kiv);
                              l->setDynamicNameOption(t);
                              return [l] { return l->dynamicNameOption(); };
                          }},
                         {"channel and option names", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* c = channel(kiv);
                              auto* o = option(kiv);
                              c->setDynamicNameOption(t);
                              o->setDynamicNameOption(t);
                              return [c, o] { return c->dynamicNameOption() == o->dynamicNameOption() ? c->dynamicNameOption() : -99; };
                          }},
                     }});
    cases.push_back({"channel",
                     [](Kiv& kiv, std::int32_t n) { kiv.createParameter()->KivItem::setName(L"ch" + std::to_wstring(n)); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeParameter(i); },
                     ParameterId,
                     {
                         {"channel table list", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = list(kiv);
                              const std::int16_t listed[] = {std::int16_t(t)};
                              l->setChannels(1, listed);
                              return [l] { return std::int32_t(l->channelIndices().front()); };
                          }},
                         {"table axis", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* x = table(kiv);
                              x->setSourceIndex(t);
                              return [x] { return x->axis().getChannelIndex(); };
                          }},
                         {"log map parameters", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* l = logMap(kiv);
                              l->setLogParamIndex(t);
                              return [l] { return l->logParamIndex(); };
                          }},
                         {"map axes", [=](Kiv& kiv, std::int32_t t) -> Getter {
                              auto* m = map(kiv);
                              m->setXSourceIndex(t);
                              m->setYSourceIndex(t);
                              return [m] { return m->xAxis().getChannelIndex() == m->yAxis().getChannelIndex() ? m->xAxis().getChannelIndex() : -99; };
                          }},
                     }});
    cases.push_back({"channel table",
                     [](Kiv& kiv, std::int32_t n) { named<ParameterTable>(kiv, (L"list" + std::to_wstring(n)).c_str()); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeParameterTable(i); },
                     ParameterTableId,
                     {}});
    cases.push_back({"log map",
                     [](Kiv& kiv, std::int32_t n) { named<LogMap>(kiv, (L"log" + std::to_wstring(n)).c_str()); },
                     [](Kiv& kiv, std::int32_t i) { return kiv.removeLogMap(i); },
                     LogMapId,
                     {}});
    return cases;
}

TEST(KivEdit, CreatedObjectsAreAppendedAndEnumerationsNumbered)
{
    KivPtr kiv(new Kiv);
    EXPECT_EQ(L"Enumeration 1", kiv->createEnumeration()->getName());
    kiv->createEnumeration();
    kiv->createEnumeration();
    Enumeration* fourth = kiv->createEnumeration();
    EXPECT_EQ(L"Enumeration 4", fourth->getName());
    EXPECT_EQ(3, fourth->getIndex());
    EXPECT_EQ(fourth, kiv->findEnumeration(L"enumeration 4"));

    struct Case
    {
        const char* name;
        std::function<MetaObject*()> create;
        KivObjectId kind;
    };
    const Case cases[] = {
        {"string", [&] { return kiv->createString(); }, StringId},
        {"user scalar", [&] { return kiv->createUserScalar(); }, UserScalarId},
        {"map", [&] { return kiv->createMap(); }, MapId},
        {"option", [&] { return kiv->createOption(); }, OptionId},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        kiv->createOption(); // something already in the option table
        const std::int32_t before = kiv->table(c.kind)->count();
        MetaObject* made = c.create();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(before, made->getIndex());
        EXPECT_EQ(made, kiv->table(c.kind)->at(before));
        EXPECT_EQ(kiv.get(), made->getKiv());
        // The name index of the kind is rebuilt: a name given afterwards is found.
        made->asKivItem()->setName(L"fresh");
        EXPECT_EQ(made, kiv->findObject(c.kind, L"fresh"));
        made->asKivItem()->setName(L"");
    }
}

TEST(KivEdit, RemovalTurnsReferencesToNoneAndMovesThoseBehindDown)
{
    for (const RemovalCase& c : removalCases())
    {
        SCOPED_TRACE(c.kind);
        KivPtr kiv(new Kiv);
        for (std::int32_t n = 0; n < 3; ++n)
            c.addTarget(*kiv, n);
        EcuItemCollection& table = *kiv->table(c.table);
        const KivItem* first = table.at(0);
        const KivItem* last = table.at(2);
        std::vector<std::pair<std::string, std::vector<Getter>>> probes;
        for (const Reference& r : c.references)
        {
            std::vector<Getter> getters;
            for (std::int32_t t = 0; t < 3; ++t)
                getters.push_back(r.make(*kiv, t));
            probes.emplace_back(r.what, std::move(getters));
        }
        const std::int32_t count = table.count();

        EXPECT_FALSE(c.remove(*kiv, -1));
        EXPECT_FALSE(c.remove(*kiv, count));
        EXPECT_EQ(count, table.count()) << "a refused removal changes nothing";

        ASSERT_TRUE(c.remove(*kiv, 1));
        EXPECT_EQ(count - 1, table.count());
        EXPECT_EQ(first, table.at(0));
        EXPECT_EQ(last, table.at(1));
        for (std::int32_t i = 0; i < table.count(); ++i)
            EXPECT_EQ(i, table.at(i)->getIndex());
        // Before the removed one: unchanged; the removed one: none; behind it: one down.
        const std::int32_t none = c.oneBased ? 0 : -1;
        const std::int32_t base = c.oneBased ? 1 : 0;
        for (const auto& [what, getters] : probes)
        {
            SCOPED_TRACE(what);
            EXPECT_EQ(base + 0, getters[0]());
            EXPECT_EQ(none, getters[1]());
            EXPECT_EQ(base + 1, getters[2]());
        }
    }
}

TEST(KivEdit, RemovedObjectsLeaveNoPointerBehind)
{
    KivPtr kiv(new Kiv);
    Parameter* a = kiv->createParameter();
    a->setDataRef(EcuDataRef{0x100, 2, 0});
    Parameter* b = kiv->createParameter();
    b->setDataRef(EcuDataRef{0x101, 1, 0});
    ASSERT_EQ(1u, a->getOverlappingObjects().size());
    ASSERT_EQ(2u, kiv->findObjectsOverlapping(EcuDataRef{0x100, 2, 0}).size());
    UserScalar* scalar = kiv->createUserScalar();
    a->setUserScalarIndex(0);
    ASSERT_EQ(scalar, a->getUserScalar());

    ASSERT_TRUE(kiv->removeParameter(1));
    EXPECT_TRUE(a->getOverlappingObjects().empty());
    EXPECT_EQ(1u, kiv->findObjectsOverlapping(EcuDataRef{0x100, 2, 0}).size());
    ASSERT_TRUE(kiv->removeUserScalar(0));
    EXPECT_EQ(nullptr, a->getUserScalar());
    EXPECT_EQ(-1, a->userScalarIndex());
}

TEST(KivEdit, EditedDefinitionsSaveAndLoadAsEdited)
{
    KivPtr kiv(new Kiv);
    kiv->setEcuName(L"EDITED");
    for (const wchar_t* name : {L"rpm", L"tps", L"map sensor", L"lambda"})
    {
        Parameter* p = kiv->createParameter();
        p->KivItem::setName(name);
        p->setDataRef(EcuDataRef{0x1000 + std::uint32_t(p->getIndex()) * 2, 2, 0});
    }
    for (const wchar_t* name : {L"mode", L"units", L"Log Code 1"})
        kiv->createOption()->KivItem::setName(name);
    for (int i = 0; i < 3; ++i) {
        UserScalar* scalar = kiv->createUserScalar();
        scalar->KivItem::setName(L"scale" + std::to_wstring(i));
        scalar->setActive(true); // as reading leaves it
    }
    Map* fuel = kiv->createMap();
    fuel->KivItem::setName(L"fuel");
    fuel->setXSourceIndex(3);
    fuel->setYSourceIndex(1);
    fuel->setDynamicNameOption(1);
    fuel->setUserScalarIndex(2);
    Table* curve = kiv->createTable();
    curve->KivItem::setName(L"curve");
    curve->setSourceIndex(2);
    kiv->getParameter(3)->setLinkedMapNumber(1);
    kiv->setHasChannelMapLinks(true);
    auto* log = named<LogMap>(*kiv, L"learn");
    log->setMapBaseIndex(0);
    log->setLogParamIndex(3);
    kiv->createEnumeration();

    ASSERT_TRUE(kiv->removeParameter(0));
    ASSERT_TRUE(kiv->removeOption(0));
    ASSERT_TRUE(kiv->removeUserScalar(1));
    kiv->createString()->KivItem::setName(L"note");
    kiv->createMap()->KivItem::setName(L"spare");

    // Reading derives the stored limits of a scaled object from its type and records the
    // identity; the edited definition gets both here so that the bytes compare.
    kiv->completeIdentity();
    KivObjectIterator it;
    for (it.reset(kiv.get()); it != KivObjectIterator::end(); it.next())
        if (auto* scaled = dynamic_cast<ComType*>(it.current())) {
            scaled->setStoredMaximum(scaled->getRealMaximum(nullptr));
            scaled->setStoredMinimum(scaled->getRealMinimum(nullptr));
        }
    const std::vector<std::uint8_t> bytes = save(*kiv);
    KivPtr back = load(bytes);
    EXPECT_EQ("", firstDifference(bytes, save(*back))) << "what was read saves as it was written";
    Map* readFuel = back->findMap(L"fuel");
    ASSERT_NE(nullptr, readFuel);
    EXPECT_EQ(2, readFuel->xAxis().getChannelIndex());
    EXPECT_EQ(0, readFuel->yAxis().getChannelIndex());
    EXPECT_EQ(0, readFuel->dynamicNameOption());
    EXPECT_EQ(1, readFuel->userScalarIndex());
    EXPECT_EQ(1, back->findTable(L"curve")->axis().getChannelIndex());
    EXPECT_EQ(2, back->findLogMap(L"learn")->logParamIndex());
    EXPECT_EQ(1, back->getParameter(2)->linkedMapNumber());
    EXPECT_EQ(L"lambda", back->getParameter(2)->getName());
    EXPECT_NE(nullptr, back->findString(L"note"));
    EXPECT_NE(nullptr, back->findMap(L"spare"));
    // Completed after reading: the naming option is marked and log codes are seen in any case.
    EXPECT_TRUE(back->getOption(0)->namesItems());
    EXPECT_FALSE(back->getOption(1)->namesItems());
    EXPECT_TRUE(back->hasLogCodeOptions());
}

TEST(KivEdit, DerivedStateFollowsTheRegionsAndTheAxisAttribute)
{
    KivPtr kiv(new Kiv);
    struct Place
    {
        const char* name;
        std::uint32_t address;
        bool flagged;
    };
    // Regions: 0x100 stored, type 0; 0x200 stored, type 5 (not calibration data); 0x300 not stored.
    const struct
    {
        std::uint32_t start;
        std::int32_t type;
        bool stored;
    } regions[] = {{0x100, 0, true}, {0x200, 5, true}, {0x300, 6, false}, {0x400, 7, true}};
    for (const auto& r : regions)
    {
        Region* region = kiv->createRegion();
        region->setStart(EcuDataRef{r.start, 1, 0});
        region->setChecksumLocation(EcuDataRef{r.start + 0xFE, 2, 0});
        region->deriveLength();
        region->setMemoryType(r.type);
        region->setStored(r.stored);
    }
    const Place places[] = {
        {"stored calibration region", 0x110, true}, {"type 5", 0x210, false}, {"not stored", 0x310, false},
        {"type 7", 0x4FF, true},                     {"outside every region", 0x900, false},
    };
    std::vector<Parameter*> channels;
    for (const Place& p : places)
    {
        Parameter* c = kiv->createParameter();
        c->setDataRef(EcuDataRef{p.address, 1, 0});
        c->setFlagBits(0x80, !p.flagged); // the opposite, so that both directions show
        channels.push_back(c);
    }
    kiv->getRegister(0)->setDataRef(EcuDataRef{0x120, 1, 0});
    Option* selector = kiv->createOption();
    selector->KivItem::setName(L"axis selector");
    Table* table = kiv->createTable();
    table->setAttribute(L"axis_x_param_cc", L"axis selector");

    kiv->refreshDerivedState();
    for (std::size_t i = 0; i < std::size(places); ++i)
    {
        SCOPED_TRACE(places[i].name);
        EXPECT_EQ(places[i].flagged, (channels[i]->flags() & 0x80) != 0);
    }
    EXPECT_NE(0, kiv->getRegister(0)->flags() & 0x80) << "built-in objects too";
    EXPECT_EQ(0, table->axis().indirectChannelOptionIndex());
}

TEST(KivEdit, HeaderSettersLookupsAndRelease)
{
    KivPtr kiv(new Kiv);
    kiv->setByteOrder(false);
    EXPECT_EQ(1, kiv->endianMode());
    kiv->setByteOrder(true);
    EXPECT_EQ(2, kiv->endianMode());

    kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
    kiv->setProtocolVariant(true);
    EXPECT_EQ(2, kiv->defaultProtocol().maxWriteLength);
    kiv->setProtocolVariant(false);
    EXPECT_EQ(1, kiv->defaultProtocol().maxWriteLength);
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(2);
    kiv->defaultProtocol().maxWriteLength = 7;
    kiv->setProtocolVariant(true);
    EXPECT_EQ(7, kiv->defaultProtocol().maxWriteLength) << "only the 13-bit protocol has variants";

    Kiv::ConnectionRecord record;
    record.protocol = ProtocolSelection::fromIndex(1);
    kiv->connections().push_back(record);
    EXPECT_EQ(1, kiv->getConnectionProtocol(0).index());
    EXPECT_TRUE(kiv->getConnectionProtocol(1).isInvalid());
    EXPECT_TRUE(kiv->getConnectionProtocol(-1).isInvalid());

    for (std::uint32_t start : {0x100u, 0x180u})
    {
        Region* r = kiv->createRegion();
        r->setStart(EcuDataRef{start, 1, 0});
        r->setChecksumLocation(EcuDataRef{start + 0xFE, 2, 0});
        r->deriveLength();
    }
    EcuComCode inBoth;
    inBoth.setAddress(0x190);
    EcuComCode outside;
    outside.setAddress(0x400);
    EXPECT_EQ(kiv->getRegion(0), kiv->findRegionContaining(inBoth)) << "the first in table order";
    EXPECT_EQ(0, kiv->findRegionIndexContaining(inBoth));
    EXPECT_EQ(nullptr, kiv->findRegionContaining(outside));
    EXPECT_EQ(-1, kiv->findRegionIndexContaining(outside));

    Parameter* wide = kiv->createParameter();
    wide->setDataRef(EcuDataRef{0x190, 2, 0});
    Parameter* narrow = kiv->createParameter();
    narrow->setDataRef(EcuDataRef{0x190, 1, 0});
    EXPECT_EQ(wide, kiv->findParameterByComCode(inBoth));
    EcuComCode oneByte = inBoth;
    oneByte.setByteSize(1);
    EXPECT_EQ(narrow, kiv->findParameterByComCode(oneByte));
    EXPECT_EQ(nullptr, kiv->findParameterByComCode(outside));

    kiv->setDescriptionsPath(L"/nonexistent/descriptions.xml");
    kiv->loadDescriptions();
    EXPECT_TRUE(kiv->descriptionsLoaded());
    kiv->clearDescriptions();
    EXPECT_FALSE(kiv->descriptionsLoaded());
    EXPECT_TRUE(kiv->descriptionsPath().empty());

    // A calibration destroyed before it was unbound is forgotten without telling the objects.
    {
        auto other = Calibration::create(kiv.get());
        auto bound = Calibration::create(kiv.get());
        kiv->setCalibration(bound.get());
        kiv->releaseCalibration(other.get());
        EXPECT_EQ(bound.get(), kiv->getCalibration());
        kiv->releaseCalibration(bound.get());
        EXPECT_EQ(nullptr, kiv->getCalibration());
        EXPECT_EQ(nullptr, kiv->calibrationData());
    }
    EXPECT_EQ(nullptr, kiv->getCalibration());
}

TEST(KivEdit, UserUnitsAreWrittenFromTheModel)
{
    orvo::units::UnitsModel units;
    orvo::units::Unit cmHg(L"cmHg", L"cmHg", 0.00075006, 0);
    cmHg.id.quantity = L"pressure";
    units.addQuantity(L"pressure", L"Pressure").addUnit(cmHg);
    KivPtr kiv(new Kiv);
    kiv->setUserUnits(units);
    KivPtr back = load(save(*kiv));
    ASSERT_EQ(1, back->userUnits().quantityCount());
    // The merged database converts with the definition's own units after reading.
    orvo::units::UnitConversion conversion;
    ASSERT_TRUE(back->findUnitConversion(orvo::units::UnitID(L"kPa", L"pressure"),
                                         orvo::units::UnitID(L"cmHg", L"pressure"), conversion));
    EXPECT_NEAR(7.5006, conversion.apply(10), 1e-9);

    // Changed through the model, the change is what the file holds.
    back->setUserUnits(orvo::units::UnitsModel());
    EXPECT_EQ(0, load(save(*back))->userUnits().quantityCount());
    back->setUserUnits(units);
    std::vector<std::uint8_t> older = save(*back, 33);
    EXPECT_EQ(0, load(older)->userUnits().quantityCount()) << "V3.32 has no user units";
}

} // namespace
