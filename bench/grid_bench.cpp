// Painting a model grid into its back buffer: a full repaint of a 1920 x 1080 viewport over a
// model of 1,000,000 rows and 50 columns, a scroll by one page (everything new) and a scroll
// by three rows (the buffer moves, only the new rows are painted). Needs an X display (run it
// under xvfb-run with a screen of at least 1920 x 1200).

#include <benchmark/benchmark.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_model.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 50;

/// Texts made on demand, as a large table model would give them.
class BigTable : public orvo::Model
{
public:
    int rowCount(const orvo::ModelIndex& parent) const override
    {
        return parent == orvo::ModelIndex::invalid() ? kRows : 0;
    }
    int columnCount(const orvo::ModelIndex&) const override
    {
        return kColumns;
    }
    orvo::ModelIndex createIndex(int row, int column, const orvo::ModelIndex&) const override
    {
        return orvo::ModelIndex(row, column);
    }
    orvo::ModelIndex parent(const orvo::ModelIndex&) const override
    {
        return orvo::ModelIndex();
    }
    orvo::String text(const orvo::ModelIndex& index, int role) const override
    {
        if (role != orvo::RoleDisplay)
            return orvo::String();
        wchar_t buffer[24];
        const int n = std::swprintf(buffer, 24, L"%d.%02d", index.row(), index.column());
        return orvo::String(buffer, std::size_t(n > 0 ? n : 0));
    }
};

struct Fixture
{
    Fixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid bench", wxPoint(0, 0), wxSize(1920, 1080));
        grid = new orvo::gui::wx::ModelGrid(frame, 0);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->SetClientSize(1920, 1080);
        grid->setModel(&table);
        for (int c = 0; c < kColumns; ++c)
            grid->setColWidth(c, 72.0f);
        frame->Show();
        frame->Layout();
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
    }
    ~Fixture()
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    void paint(benchmark::State& state)
    {
        wxMemoryDC dc;
        grid->renderToBuffer(dc);
        dc.SelectObject(wxNullBitmap);
        state.counters["cells"] = grid->lastPaint().cells;
    }
    BigTable table;
    wxFrame* frame = nullptr;
    orvo::gui::wx::ModelGrid* grid = nullptr;
};

/// The toolkit started once, as a GUI application.
bool startToolkit()
{
    static int argc = 1;
    static char name[] = "grid_bench";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
}

Fixture& fixture()
{
    static const bool started = startToolkit();
    (void)started;
    static Fixture f;
    return f;
}

void BM_GridFullRepaint(benchmark::State& state)
{
    Fixture& f = fixture();
    f.grid->scrollToPixel(wxPoint(0, 0));
    const wxSize viewport = f.grid->viewport()->GetClientSize();
    for (auto _ : state) {
        f.grid->refresh();
        f.paint(state);
    }
    state.counters["width"] = viewport.x;
    state.counters["height"] = viewport.y;
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMillisecond);

void scrollBench(benchmark::State& state, int rowsPerStep)
{
    Fixture& f = fixture();
    f.grid->scrollToPixel(wxPoint(0, 0));
    f.grid->refresh();
    f.paint(state);
    const int step = rowsPerStep > 0 ? rowsPerStep * f.grid->rowHeight() : f.grid->viewport()->GetClientSize().y;
    int y = 0;
    for (auto _ : state) {
        y += step;
        if (y > 100000 * f.grid->rowHeight())
            y = 0;
        // As the scroll bar or the wheel does it: the buffer keeps what is still visible.
        int ux = 1;
        int uy = 1;
        f.grid->GetScrollPixelsPerUnit(&ux, &uy);
        f.grid->Scroll(0, y / std::max(uy, 1));
        f.paint(state);
    }
}

void BM_GridScrollOnePage(benchmark::State& state)
{
    scrollBench(state, 0);
}
BENCHMARK(BM_GridScrollOnePage)->Unit(benchmark::kMillisecond);

void BM_GridScrollThreeRows(benchmark::State& state)
{
    scrollBench(state, 3);
}
BENCHMARK(BM_GridScrollThreeRows)->Unit(benchmark::kMillisecond);

} // namespace
