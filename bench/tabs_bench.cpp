// Full repaints of the tab furniture into a bitmap: the tab sidebar with 200 pages (collapsed
// and expanded) and a tab bar with 100 tabs (classic and flat). Needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <map>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_tabbar.h"
#include "orvo/orvo_gui_wx_tabpage.h"
#include "orvo/orvo_gui_wx_tabsidebar.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_stringarg.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;

class MemorySettings : public orvo::ISettings
{
public:
    bool setValueForKey(const String& key, const orvo::Variant& value) override
    {
        m_values[key] = value;
        return true;
    }
    orvo::Variant valueForKey(const String& key, const orvo::Variant& defaultValue) const override
    {
        const auto it = m_values.find(key);
        return it == m_values.end() ? defaultValue : it->second;
    }
    void clearValueForKey(const String& key) override
    {
        m_values.erase(key);
    }

private:
    std::map<String, orvo::Variant> m_values;
};

class BenchApp : public App
{
public:
    orvo::ISettings& settings() override
    {
        return m_settings;
    }
    String temporaryFilePath(const String& prefix) override
    {
        return prefix + L"tmp";
    }

private:
    MemorySettings m_settings;
};

void pump()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

void BM_TabSidebarRepaint(benchmark::State& state)
{
    const bool expanded = state.range(0) != 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(400, 1000));
    auto* view = new TabSidebarWidget(frame);
    frame->SetSizer(view);
    const Icon icon = IconFromSvgPath("M 3,3 H 13 V 13 H 3 Z M 5,5 V 11 H 11 V 5 Z", wxColour(230, 120, 30));
    for (int i = 0; i < 200; ++i)
    {
        TabSidebarItem item(String(L"Work page %0").arg(i));
        item.icon = icon;
        item.warning = i % 7 == 3;
        view->insertItem(true, new wxWindow(frame, wxID_ANY), item, -1);
    }
    frame->Show();
    view->sidebar()->setExpanded(expanded);
    frame->Layout();
    pump();
    view->showItemAt(5);
    pump();
    TabSidebarList* list = view->sidebar()->grid();
    const wxSize size = list->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    for (auto _ : state)
    {
        wxMemoryDC dc(bitmap);
        list->paint(dc);
    }
    state.counters["rows_drawn"] = std::min(list->rowCount(), size.y / std::max(1, list->rowHeight()) + 1);
    state.counters["width"] = size.x;
    frame->Destroy();
    pump();
}

void BM_TabBarRepaint(benchmark::State& state)
{
    const bool flat = state.range(0) != 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(0, 0), wxSize(1200, 120));
    auto* bar = new TabBar(frame);
    bar->setFlatStyle(flat);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND);
    frame->SetSizer(sizer);
    for (int i = 0; i < 100; ++i)
    {
        auto* page = new wxWindow(frame, wxID_ANY);
        page->Hide();
        bar->addPage(page, TabPage(String(L"Page %0").arg(i)));
    }
    frame->Show();
    frame->Layout();
    for (int i = 0; i < 200 && bar->animating(); ++i)
        pump();
    const wxSize size = bar->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    for (auto _ : state)
    {
        wxMemoryDC dc(bitmap);
        bar->paint(dc);
    }
    state.counters["width"] = size.x;
    frame->Destroy();
    pump();
}

BENCHMARK(BM_TabSidebarRepaint)->ArgName("expanded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabBarRepaint)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    int result = 0;
    {
        BenchApp app;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    wxEntryCleanup();
    return result;
}
