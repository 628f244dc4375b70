// Loading a definition of the newest file version from memory: a generated definition holding
// every kind the file stores, scaled so that the file is ~10 MB.

#include "orvocom/orvocom_accesscontrol.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;

std::vector<std::uint8_t> generated(std::int32_t objects)
{
    Kiv kiv;
    kiv.setEcuName(L"BENCH");
    kiv.setEcuVersion(L"1.0");
    kiv.security().securable = true;
    for (std::int32_t c = 0; c < 6; ++c)
        kiv.getSecurityChar(c)->setDataRef(EcuDataRef{std::uint32_t(0x200 + c), 1, 0});
    auto stream = std::make_unique<orvocom::DataStream>(&kiv);
    stream->setEntryCount(64);
    kiv.setDataStream(std::move(stream));
    kiv.headerText = L"generated for the load benchmark";
    kiv.logSize = {4096, 0};
    constexpr std::int32_t kRegions = 16;
    // Log maps stop at the 255 the file can count; the rest of their turns go to categories.
    for (std::int32_t i = 0; i < objects; ++i) {
        const orvo::String name = orvo::String::Format(L"object number %d with a longer name", int(i));
        const EcuDataRef ref{std::uint32_t(0x10000 + 4 * i), 2, 0};
        std::unique_ptr<orvocom::ComType> object;
        switch (i % 15) {
        case 0: {
            // A definition has a handful of regions: sixteen share the objects' addresses, the
            // rest of their turns go to channels.
            const std::int32_t k = i / 15;
            if (k >= kRegions) {
                object = std::make_unique<orvocom::Parameter>(&kiv, name, ref);
                break;
            }
            const std::uint32_t span = std::uint32_t(4 * objects / kRegions + 4);
            orvocom::Region* r = kiv.createRegion();
            r->KivItem::setName(name);
            r->setStart(EcuDataRef{0x10000 + std::uint32_t(k) * span, 1, 0});
            r->setLength(std::int32_t(span));
            break;
        }
        case 1: object = std::make_unique<orvocom::Parameter>(&kiv, name, ref); break;
        case 2: object = std::make_unique<orvocom::Option>(&kiv, name, ref); break;
        case 3: object = std::make_unique<orvocom::Table>(&kiv, name, ref); break;
        case 4: object = std::make_unique<orvocom::Map>(&kiv, name, ref); break;
        case 5: {
            auto* s = static_cast<orvocom::UserScalar*>(kiv.addItem(std::make_unique<orvocom::UserScalar>(&kiv, name)));
            s->setFixedScaling(orvocom::Var::fromDouble(0.5), orvocom::Var::fromDouble(-1));
            s->setFormatText(L"%.1f");
            break;
        }
        case 6: {
            auto text = std::make_unique<orvocom::EcuString>(&kiv);
            text->KivItem::setName(name);
            text->setDataRef(ref);
            text->setLength(16);
            kiv.addItem(std::move(text));
            break;
        }
        case 7: {
            auto* e = static_cast<orvocom::Enumeration*>(kiv.addItem(std::make_unique<orvocom::Enumeration>(&kiv, name)));
            for (std::int32_t n = 0; n < 4; ++n)
                e->addItem(orvo::String::Format(L"state %d", int(n)), orvocom::Var::fromInt32(n));
            break;
        }
        case 8: {
            auto* t = static_cast<orvocom::ParameterTable*>(
                kiv.addItem(std::make_unique<orvocom::ParameterTable>(&kiv, name)));
            const std::int16_t channels[] = {0, 1, 2, 3};
            t->setChannels(std::size(channels), channels);
            break;
        }
        case 9:
            if (kiv.table(orvocom::LogMapId)->count() < 255) {
                auto* l = static_cast<orvocom::LogMap*>(kiv.addItem(std::make_unique<orvocom::LogMap>(&kiv, name)));
                l->setMapBaseIndex(0);
                l->setLogParamIndex(0);
                break;
            }
            [[fallthrough]];
        case 10: {
            auto* c = static_cast<orvocom::Category*>(kiv.addItem(std::make_unique<orvocom::Category>(&kiv)));
            c->KivItem::setName(name);
            c->setDescription(L"a generated group");
            c->setParent(kiv.table(orvocom::CategoryId)->count() / 2 - 1);
            break;
        }
        case 11: kiv.addItem(std::make_unique<orvocom::Profile>(&kiv, name)); break;
        case 12:
            kiv.connections().push_back({name, i, {L"baud=115200", L"port=" + name}, orvocom::ProtocolSelection::fromIndex(1)});
            break;
        case 13: kiv.metaEntries().push_back({L"KEY_" + name, L"a generated value"}); break;
        default:
            kiv.accessLists[std::size_t(i % 2)].push_back({1700000000000 + i, i, false, "licence " + std::to_string(i)});
        }
        if (!object)
            continue;
        object->setDescription(L"generated for the load benchmark, one line of description text");
        object->setAttribute(L"_v", name);
        object->setOldNames({name + L" old"});
        object->setFormatText(L"#.##");
        kiv.addItem(std::move(object));
    }
    orvocom::KivArchive ar;
    ar.startMemoryWrite();
    kiv.serialize(ar);
    static const std::uint8_t key[] = {'b'};
    const std::vector<std::uint8_t> package = ar.toPackageData(key);
    orvocom::KivArchive sealed;
    sealed.fromPackageData(key, package);
    return sealed.content();
}

void BM_LoadDefinition(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = generated(std::int32_t(state.range(0)));
    for (auto _ : state) {
        orvocom::KivArchive in;
        in.startMemoryRead(bytes);
        Kiv kiv;
        kiv.serialize(in);
        benchmark::DoNotOptimize(kiv.table(orvocom::MapId)->count());
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
// 20,000 objects, and as many as make a file of about 10 MB.
BENCHMARK(BM_LoadDefinition)->Arg(20000)->Arg(51000)->Unit(benchmark::kMillisecond);

} // namespace
