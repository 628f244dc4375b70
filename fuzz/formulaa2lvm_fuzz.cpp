// Formulas and the system constants they include, as any bytes: compiling reports or throws a
// parser error and never crashes or loops; running a compiled program gives a number or an
// evaluation error. Lines before a line "%%" are constants "name=text", the rest the formula.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_parsers_errors.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_formulaa2lvm.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"

namespace {

struct Collect : orvo::parsers::Reporter
{
    std::size_t count = 0;
    void report(const orvo::parsers::ErrorRecord&) override { ++count; }
};

struct FuzzDefinition
{
    FuzzDefinition()
    {
        using orvocom::EcuDataRef;
        using orvocom::Var;
        kiv->setEndianMode(2);
        auto* region = kiv->createRegion();
        region->setName(L"cal");
        region->setStart(EcuDataRef{0x1000, 1, 0});
        region->setChecksumLocation(EcuDataRef{0x10FE, 2, 0});
        region->deriveLength();
        calibration = orvocom::Calibration::create(kiv.get());
        kiv->addItem(std::make_unique<orvocom::Option>(nullptr, L"o", EcuDataRef{0x1000, 1, 0}));
        auto table = std::make_unique<orvocom::Table>(nullptr, L"t", EcuDataRef{0x1010, 1, 0});
        table->axis().setFixedValues({Var::fromDouble(0), Var::fromDouble(10), Var::fromDouble(20)});
        kiv->addItem(std::move(table));
        auto map = std::make_unique<orvocom::Map>(nullptr, L"m", EcuDataRef{0x1020, 1, 0});
        map->xAxis().setFixedValues({Var::fromDouble(1), Var::fromDouble(2)});
        map->yAxis().setFixedValues({Var::fromDouble(5), Var::fromDouble(5)});
        kiv->addItem(std::move(map));
        kiv->addItem(std::make_unique<orvocom::Parameter>(nullptr, L"c", EcuDataRef{0x1030, 2, 0}));
        kiv->setCalibration(calibration.get());
        const std::uint8_t bytes[] = {3, 1, 2, 3, 4, 5, 6, 7};
        calibration->writeBytes(EcuDataRef{0x1010, 8, 0}, bytes, 0, false);
    }
    ~FuzzDefinition() { kiv->setCalibration(nullptr); }

    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv{new orvocom::Kiv};
    orvo::RefCountedGuardedPtr<orvocom::Calibration> calibration;
};

std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzDefinition def;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string formula = input;
    std::string constants = "[";
    if (const std::size_t split = input.find("\n%%\n"); split != std::string::npos) {
        formula = input.substr(split + 4);
        std::size_t start = 0;
        while (start <= split) {
            std::size_t end = input.find('\n', start);
            if (end == std::string::npos || end > split)
                end = split;
            const std::string line = input.substr(start, end - start);
            if (const std::size_t eq = line.find('='); eq != std::string::npos)
                constants += std::string(constants.size() > 1 ? "," : "") + "{\"id\":" + jsonText(line.substr(0, eq)) +
                             ",\"value\":" + jsonText(line.substr(eq + 1)) + "}";
            start = end + 1;
        }
    }
    constants += "]";
    def.calibration->setExtensionSources(
        {orvocom::ExtensionFileSource::fromText(L"fuzz.orvoedx", "{\"system_constants\":" + constants + "}")});

    orvocom::FormulaA2LVM vm;
    Collect collect;
    const bool ok = vm.compile(def.calibration.get(), formula, &collect);
    if (ok != (collect.count == 0) || collect.count > 1)
        std::abort(); // false exactly when the one error that stops compiling was reported
    vm.setInputs({1.5, -2.0, 3.0});
    try {
        vm.run();
    } catch (const orvocom::FormulaA2LVMException&) {
    }
    // Without a reporter the same text throws its parser error instead.
    try {
        orvocom::FormulaA2LVM thrower;
        if (thrower.compile(def.calibration.get(), formula, nullptr) != ok)
            std::abort();
    } catch (const orvo::parsers::ErrorException&) {
        if (ok)
            std::abort();
    }
    return 0;
}
