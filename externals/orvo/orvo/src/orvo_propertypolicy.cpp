#include "orvo/orvo_propertypolicy.h"

#include <cwchar>
#include <iomanip>
#include <locale>
#include <sstream>

namespace orvo {

double roundToDecimals(double value, int decimals)
{
    if (decimals < 0 || !std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double x = value * scale;
    return (x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)) / scale;
}

int significantDecimals(double value)
{
    if (!std::isfinite(value))
        return 0;
    auto nearInteger = [](double x) { return std::fabs(x - std::round(x)) < 1e-7; };
    double fraction = std::fabs(value) - std::floor(std::fabs(value));
    int count = 0;
    while (count < 15 && !nearInteger(fraction)) {
        fraction *= 10.0;
        ++count;
    }
    return count;
}

const String& yesText()
{
    static const String text(L"Yes");
    return text;
}

const String& noText()
{
    static const String text(L"No");
    return text;
}

String RealPropertyPolicy::toText(double value) const
{
    if (std::isnan(value) && emptyNaN)
        return String();
    std::wostringstream out;
    out.imbue(std::locale::classic());
    if (minDecimals >= 0 && significantDecimals(value) < minDecimals) {
        out << std::fixed << std::setprecision(minDecimals) << value;
        return String(out.str());
    }
    if (decimals < 0) {
        out << value;
        return String(out.str());
    }
    out << std::fixed << std::setprecision(decimals) << value;
    std::wstring text = out.str();
    const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(out.getloc()).decimal_point();
    if (text.find(point) != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == point)
            text.pop_back();
    }
    return String(text);
}

bool RealPropertyPolicy::fromText(const String& text, double& value) const
{
    String t = text;
    t.Trim(true).Trim(false);
    if (t.empty()) {
        if (!emptyNaN)
            return false;
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    double parsed = 0.0;
    if (!t.ToCDouble(&parsed))
        return false;
    value = roundToDecimals(parsed, decimals);
    return true;
}

bool RealPropertyPolicy::fromVariant(const Variant& v, double& value) const
{
    bool ok = true;
    const double d = v.toDouble(&ok);
    if (!ok)
        return false;
    value = roundToDecimals(d, decimals);
    return true;
}

bool BoolPropertyPolicy::fromText(const String& text, bool& value) const
{
    String t = text;
    t.Trim(true).Trim(false);
    if (t.CmpNoCase(yesText()) == 0 || t.CmpNoCase(L"true") == 0 || t == L"1")
        value = true;
    else if (t.CmpNoCase(noText()) == 0 || t.CmpNoCase(L"false") == 0 || t == L"0")
        value = false;
    else
        return false;
    return true;
}

} // namespace orvo
