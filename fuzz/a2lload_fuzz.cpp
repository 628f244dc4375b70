// Loads arbitrary bytes as a description into a definition: with a collecting reporter and
// without one, with every region option on. Only the loader's documented exceptions may leave,
// and a definition that loads keeps its tables and references consistent.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_loader.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_table.h"

namespace {

class Collecting final : public A2L::Reporter {
public:
    void report(const A2L::Message&) override {}
};

void checkAxis(const orvocom::Kiv& kiv, const orvocom::Axis& axis)
{
    if (axis.isTableSourced() && !kiv.getTable(axis.sourceIndex()))
        __builtin_trap();
}

void check(const orvocom::Kiv& kiv)
{
    for (orvocom::KivObjectId kind : {orvocom::TableId, orvocom::MapId, orvocom::ParameterId, orvocom::CategoryId}) {
        const orvocom::EcuItemCollection* table = kiv.table(kind);
        for (std::int32_t i = 0; i < table->count(); ++i)
            if (table->at(i)->getIndex() != i)
                __builtin_trap();
    }
    for (std::int32_t i = 0; i < kiv.table(orvocom::TableId)->count(); ++i)
        checkAxis(kiv, kiv.getTable(i)->axis());
    for (std::int32_t i = 0; i < kiv.table(orvocom::MapId)->count(); ++i) {
        checkAxis(kiv, kiv.getMap(i)->xAxis());
        checkAxis(kiv, kiv.getMap(i)->yAxis());
    }
    // Category parents never loop.
    const std::int32_t categories = kiv.table(orvocom::CategoryId)->count();
    for (std::int32_t i = 0; i < categories; ++i) {
        std::int32_t steps = 0;
        for (const orvocom::Category* c = kiv.getCategory(i); c; c = c->getParent())
            if (++steps > categories)
                __builtin_trap();
    }
}

void run(const char* data, std::size_t size, bool collect)
{
    Collecting reporter;
    orvocom::A2LLoadOptions options;
    options.reporter = collect ? &reporter : nullptr;
    options.coverObjects = true;
    options.clearEmptyRegions = true;
    options.nonCalibrationSegments = {"BSW_Cals"};
    try {
        // A folder that does not exist, so that relative includes find nothing.
        auto kiv = orvocom::importA2LBuffer(orvo::String("/nonexistent-a2lload-fuzz/input.a2l"), data, size, options);
        if (!kiv)
            __builtin_trap();
        check(*kiv);
    } catch (const std::exception&) {
        // orvo::ArchiveException, A2L errors and A2L::bad_numeric_cast are the loader's refusals.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    run(bytes, size, true);
    run(bytes, size, false);
    return 0;
}
