// The loaders of the XML archive files on arbitrary bytes: settings, the recent-files list, unit
// files and the saved view states (sort state, selection). Each ends in values or an
// orvo::Exception, and a settings file that fails to load leaves the values as they were.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_settings.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_units_unitsmodel.h"
#include "orvo/orvo_units_unitsystem.h"
#include "orvo/orvo_variant.h"

namespace {

constexpr char kKnownSettings[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings><kvp><![CDATA[{\"known\":1}]]></kvp></settings>\n";

template <class F>
void quietly(F&& f)
{
    try {
        f();
    } catch (const orvo::Exception&) {
    }
}

void loadSettings(const fuzz::ScratchFolder& scratch, const orvo::String& input)
{
    const orvo::String known(scratch.write("known.xml", kKnownSettings, sizeof kKnownSettings - 1).wstring());
    orvo::Settings settings;
    settings.setSavingEnabled(false);
    settings.loadFrom(known);
    try {
        settings.loadFrom(input);
    } catch (const orvo::Exception&) {
        if (settings.valueForKey(L"known", orvo::Variant()).toInt() != 1)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder scratch;
    const orvo::String input(scratch.write("input.xml", data, size).wstring());

    quietly([&] { loadSettings(scratch, input); });
    quietly([&] {
        orvo::RecentFiles recent;
        recent.load(input);
        for (std::size_t i = 0; i < recent.count(); ++i)
            (void)recent.at(i);
    });
    quietly([&] {
        // Built once: it copies the whole built-in table; each load replaces its user units.
        static orvo::units::UnitSystem units;
        orvo::ArchiveXml archive(input, orvo::Archive::Load);
        orvo::ArchiveElementScope scope(archive, L"units");
        if (scope.isOpen())
            units.loadUserUnits(archive);
    });

    const orvo::String text = orvo::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    quietly([&] {
        orvo::units::UnitsModel model;
        model.fromXmlString(text);
        orvo::String again;
        model.toXmlString(again);
    });
    quietly([&] {
        orvo::ModelProxySort sort;
        sort.stateSetting(L"sort")->set(orvo::Variant(text));
    });
    quietly([&] {
        orvo::ArchiveXml archive(orvo::Archive::Load);
        archive.readFromString(text);
        orvo::ModelSelection selection;
        selection.serialize(archive);
    });
    return 0;
}
