// Loading a definition of the newest file version from memory: a generated definition of
// regions, channels, options, tables, maps and strings, scaled so that the file is ~10 MB.

#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orvocom::EcuDataRef;

std::vector<std::uint8_t> generated(std::int32_t objects)
{
    orvocom::Kiv kiv;
    kiv.setEcuName(L"BENCH");
    kiv.setEcuVersion(L"1.0");
    for (std::int32_t r = 0; r < 8; ++r)
        kiv.createRegion()->KivItem::setName(orvo::String::Format(L"region %d", int(r)));
    for (std::int32_t i = 0; i < objects; ++i) {
        const orvo::String name = orvo::String::Format(L"object number %d with a longer name", int(i));
        const EcuDataRef ref{std::uint32_t(0x10000 + 4 * i), 2, 0};
        std::unique_ptr<orvocom::ComType> object;
        switch (i % 5) {
        case 0: object = std::make_unique<orvocom::Parameter>(&kiv, name, ref); break;
        case 1: object = std::make_unique<orvocom::Option>(&kiv, name, ref); break;
        case 2: object = std::make_unique<orvocom::Table>(&kiv, name, ref); break;
        case 3: object = std::make_unique<orvocom::Map>(&kiv, name, ref); break;
        default: {
            auto text = std::make_unique<orvocom::EcuString>(&kiv);
            text->KivItem::setName(name);
            text->setDataRef(ref);
            text->setLength(16);
            kiv.addItem(std::move(text));
            continue;
        }
        }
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
        orvocom::Kiv kiv;
        kiv.serialize(in);
        benchmark::DoNotOptimize(kiv.table(orvocom::MapId)->count());
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
// 20,000 objects, and as many as make a file of about 10 MB.
BENCHMARK(BM_LoadDefinition)->Arg(20000)->Arg(31000)->Unit(benchmark::kMillisecond);

} // namespace
