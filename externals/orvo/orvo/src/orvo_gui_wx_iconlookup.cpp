#include "orvo/orvo_gui_wx_iconlookup.h"

#include "orvo/orvo_embeddedresourcestore.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_logging.h"

#include <atomic>

namespace orvo::gui::wx {

namespace {

std::atomic<int> g_warnings{0};
constexpr int kMaxWarnings = 1024;

bool hasPng(const EmbeddedResourceStore& store, const std::string& name)
{
    const auto* entries = store.find("png", name);
    return entries && !entries->empty();
}

} // namespace

Icon FindIconSource(const std::string& name, const std::string& resultName)
{
    const EmbeddedResourceStore& store = GetAppResources();
    if (hasPng(store, name))
        return Icon(std::make_shared<IconSourceResource>(std::make_shared<IconSourcePngResource>(name, &store),
                                                         FromUtf8(resultName)));
    const std::string single = "__" + name;
    if (hasPng(store, single))
        return Icon(
            std::make_shared<IconSourceResource>(std::make_shared<IconSourcePngResource>(single, &store), FromUtf8(name)));
    return Icon();
}

Icon FindPng(const std::string& name)
{
    Icon icon = FindIconSource(name, name);
    if (icon.isEmpty())
    {
        int count = g_warnings.load();
        while (count < kMaxWarnings)
        {
            if (g_warnings.compare_exchange_weak(count, count + 1))
            {
                logging::logWarning(String(L"FindPng: Resource not found: ") + FromUtf8(name));
                break;
            }
        }
    }
    return icon;
}

Icon FindPng(const String& name)
{
    return FindPng(ToUtf8(name));
}

Icon FindThemedPng(const std::string& name)
{
    if (!App::isThemed())
        return FindPng(name);
    Icon dark = FindIconSource("dark-" + name, name);
    if (!dark.isEmpty())
        return dark;
    Icon light = FindPng(name);
    if (light.isEmpty() || light.name().StartsWith(L"__"))
        return light;
    return Icon(std::make_shared<IconSourceResource>(std::make_shared<IconSourceAutoTheme>(light.source()), FromUtf8(name)));
}

Icon FindThemedPng(const String& name)
{
    return FindThemedPng(ToUtf8(name));
}

Icon FindThemedPngOr(const std::string& name, const char* fallbackPath)
{
    Icon icon = FindThemedPng(name);
    return icon.isEmpty() ? IconFromSvgPath(fallbackPath, GetSystemColour(wxSYS_COLOUR_BTNTEXT)) : icon;
}

wxBitmap PngBitmap(const std::string& name)
{
    std::string n = name;
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, "_png") == 0)
        n.replace(n.size() - 4, 4, ".png");
    return FindPng(n).bitmap(100);
}

const EmbeddedResource* FindResourceEntry(const std::string& type, const std::string& name, int scale)
{
    return GetAppResources().find(type, name, scale);
}

int FindPngWarningCount()
{
    return g_warnings.load();
}

} // namespace orvo::gui::wx
