#include "orvo/orvo_gui_wx_chart2d.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_chart2dview.h"
#include "orvo/orvo_gui_wx_chartrenderer.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

/// Writes down what the chart asks for; every character 7 x 13 pixels.
class RecordingRenderer : public ChartRenderer
{
public:
    struct PixelLine
    {
        int x1, y1, x2, y2;
        Rgba colour;
    };
    void begin(wxBitmap&, const wxRect&) override {}
    void begin(wxBitmap&) override {}
    void end() override {}
    wxSize size() const override
    {
        return {400, 300};
    }
    void setPen(Rgba colour, double) override
    {
        pen = colour;
    }
    void setBrush(Rgba colour) override
    {
        brush = colour;
    }
    void setFont(const wxFont&, Rgba) override {}
    wxFont font() const override
    {
        return wxFont();
    }
    void clear() override {}
    void fillRect(double x, double y, double w, double h) override
    {
        fills.push_back({wxRect(int(x), int(y), int(w), int(h)), brush});
    }
    void strokeRect(double, double, double, double) override {}
    void fillPolygon(const ChartPoint*, std::size_t) override {}
    void strokePolygon(const ChartPoint*, std::size_t) override {}
    void polyline(const ChartPoint*, std::size_t count) override
    {
        polylines.push_back(count);
    }
    void drawPolygon(const ChartPoint*, std::size_t) override {}
    void line(double, double, double, double) override {}
    void drawBitmap(const wxBitmap&, double, double, double, double) override {}
    void drawText(const String& text, double, double) override
    {
        texts.push_back(text.ToStdString());
    }
    void drawRotatedText(const String& text, double, double, double) override
    {
        texts.push_back(text.ToStdString());
    }
    wxSize textExtent(const String& text) override
    {
        if (throwOnMeasure)
            throw orvo::InternalException(L"measuring failed");
        return {int(text.length()) * 7, 13};
    }
    int lineHeight() override
    {
        return 13;
    }
    void pixelLine(int x1, int y1, int x2, int y2) override
    {
        lines.push_back({x1, y1, x2, y2, pen});
    }
    void pixelRect(int x, int y, int w, int h) override
    {
        borders.push_back(wxRect(x, y, w, h));
    }
    void pixelFillRect(int, int, int, int) override {}
    void setClip(const wxRect&) override {}

    int linesIn(Rgba colour) const
    {
        int n = 0;
        for (const PixelLine& l : lines)
            n += l.colour == colour;
        return n;
    }
    bool drew(const std::string& text) const
    {
        for (const std::string& t : texts)
            if (t == text)
                return true;
        return false;
    }

    struct Fill
    {
        wxRect rect;
        Rgba colour;
    };
    Rgba pen{}, brush{};
    std::vector<Fill> fills;
    std::vector<std::size_t> polylines;
    std::vector<std::string> texts;
    std::vector<PixelLine> lines;
    std::vector<wxRect> borders;
    bool throwOnMeasure = false;
};

std::shared_ptr<ChartAxis> makeAxis(bool horizontal, double min, double max, const char* title = "")
{
    auto axis = ChartAxis::create();
    axis->horizontal = horizontal;
    axis->range = {min, max};
    axis->title = title;
    return axis;
}

std::shared_ptr<ChartDataSet> makeData(std::shared_ptr<ChartAxis> x, std::shared_ptr<ChartAxis> y, double start,
                                       double end, std::function<double(double)> f = {})
{
    auto data = std::make_shared<ChartDataSet>();
    data->start = start;
    data->end = end;
    ChartDimension xd;
    xd.axis = std::move(x);
    xd.value = [](double s) { return s; };
    xd.inverse = [](double v) { return v; };
    data->dimensions.push_back(xd);
    if (y) {
        ChartDimension yd;
        yd.axis = std::move(y);
        yd.value = f ? std::move(f) : [](double s) { return s; };
        data->dimensions.push_back(yd);
    }
    return data;
}

std::shared_ptr<ChartLayer2DLine> makeLayer(std::shared_ptr<ChartDataSet> data)
{
    auto layer = std::make_shared<ChartLayer2DLine>();
    layer->dataSet = std::move(data);
    return layer;
}

TEST(Chart2D, AxesComeFromTheDrawableDataSetsOnceEach)
{
    ScopedTestApp app;
    RecordingRenderer r;
    Chart2D chart;
    auto x = makeAxis(true, 0, 10, "time");
    auto y1 = makeAxis(false, -1, 1, "volts");
    auto y2 = makeAxis(false, 0, 100);
    y2->oppositeSide = true;
    chart.addLayer(makeLayer(makeData(x, y1, 0, 10)));
    chart.addLayer(makeLayer(makeData(x, y2, 0, 10)));
    // No Y dimension: draws nothing and brings no axis of its own.
    chart.addLayer(makeLayer(makeData(makeAxis(true, 0, 5), nullptr, 0, 5)));
    EXPECT_TRUE(chart.needsRebuild());
    chart.layout(wxRect(0, 0, 400, 300), r);
    EXPECT_FALSE(chart.needsRebuild());
    EXPECT_EQ(1u, chart.xAxes().size());
    EXPECT_EQ(2u, chart.yAxes().size());
    EXPECT_EQ(x.get(), chart.xAxes().front()->axis.get());

    chart.draw(r);
    EXPECT_EQ(2u, r.polylines.size());
    EXPECT_TRUE(chart.layers()[2]->points.empty());
    EXPECT_TRUE(r.drew("time"));
    EXPECT_TRUE(r.drew("volts"));
    // The plot leaves room for the axes on both sides and the border is one pixel outside.
    const wxRect plot = chart.plotRect();
    EXPECT_GT(plot.x, 0);
    EXPECT_LT(plot.GetRight(), 399);
    EXPECT_LT(plot.GetBottom(), 299);
    ASSERT_EQ(1u, r.borders.size());
    EXPECT_EQ(wxRect(plot.x - 1, plot.y - 1, plot.width + 2, plot.height + 2), r.borders.front());
    // The metrics object only refers to a renderer while the chart works.
    EXPECT_EQ(nullptr, chart.metrics()->renderer);
}

TEST(Chart2D, ZeroLineOnlyStrictlyInsideALinearPlot)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        double yMin, yMax;
        bool log;
        bool zeroLine;
    };
    const Case cases[] = {
        {"zero in the middle", -1.0, 1.0, false, true},
        {"zero on the bottom edge", 0.0, 1.0, false, false},
        {"zero on the top edge", -1.0, 0.0, false, false},
        {"zero outside", 5.0, 10.0, false, false},
        {"logarithmic", 0.01, 100.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer r;
        Chart2D chart;
        auto x = makeAxis(true, 1, 2);
        auto y = makeAxis(false, c.yMin, c.yMax);
        y->logScale = c.log;
        chart.addLayer(makeLayer(makeData(x, y, 1, 2)));
        chart.layout(wxRect(0, 0, 400, 300), r);
        chart.draw(r);
        EXPECT_EQ(c.zeroLine ? 1 : 0, r.linesIn(chart.style().zeroLine));
        EXPECT_GT(r.linesIn(chart.style().majorGrid), 0);
    }
}

TEST(Chart2D, ZeroSizedPlotStillDrawsBackgroundAndTitles)
{
    ScopedTestApp app;
    RecordingRenderer r;
    Chart2D chart;
    chart.addLayer(makeLayer(makeData(makeAxis(true, 0, 1, "x"), makeAxis(false, 0, 1, "y"), 0, 1)));
    chart.layout(wxRect(0, 0, 30, 20), r);
    EXPECT_TRUE(chart.plotRect().IsEmpty());
    chart.draw(r);
    ASSERT_FALSE(r.fills.empty());
    EXPECT_EQ(wxRect(0, 0, 30, 20), r.fills.front().rect);
    EXPECT_EQ(1u, r.fills.size()); // no plot background
    EXPECT_TRUE(r.drew("x"));
    EXPECT_TRUE(r.drew("y"));
    EXPECT_TRUE(r.lines.empty());
    EXPECT_TRUE(r.borders.empty());
    EXPECT_TRUE(r.polylines.empty());
}

TEST(Chart2D, LinePointsFromStartToExactlyEnd)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        double start, end, step;
        std::size_t minPoints, maxPoints;
    };
    const Case cases[] = {
        {"start equal to end: a single point", 3.0, 3.0, 1.0, 1, 1},
        {"a step that does not divide the range", 0.0, 10.0, 3.0, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer r;
        Chart2D chart;
        auto data = makeData(makeAxis(true, 0, 10), makeAxis(false, 0, 10), c.start, c.end);
        data->step = c.step;
        auto layer = makeLayer(data);
        chart.addLayer(layer);
        chart.layout(wxRect(0, 0, 400, 300), r);
        chart.draw(r);
        EXPECT_GE(layer->points.size(), c.minPoints);
        EXPECT_LE(layer->points.size(), c.maxPoints);
        // The last point is the end value's pixel.
        ASSERT_FALSE(layer->points.empty());
        EXPECT_DOUBLE_EQ(c.end * layer->xScale + layer->xOffset, layer->points.back().x);
    }
}

TEST(Chart2D, MeasuringWithoutARendererIsAnInternalError)
{
    ScopedTestApp app;
    ChartAxisTickGenMetrics metrics;
    try {
        metrics.begin();
        FAIL() << "no exception";
    } catch (const orvo::InternalException& e) {
        EXPECT_EQ(String(L"ChartAxisTickGenMetrics: Invalid renderer pointer"), e.message());
    }
    // A renderer that fails while the chart measures leaves no binding behind.
    RecordingRenderer failing;
    failing.throwOnMeasure = true;
    Chart2D chart;
    chart.addLayer(makeLayer(makeData(makeAxis(true, 0, 1), makeAxis(false, 0, 1), 0, 1)));
    EXPECT_THROW(chart.layout(wxRect(0, 0, 400, 300), failing), orvo::InternalException);
    EXPECT_EQ(nullptr, chart.metrics()->renderer);
}

TEST(ChartRendererGC, PixelLinesAreCrispAndIncludeTheirEnd)
{
    ScopedTestApp app;
    wxBitmap bitmap(40, 20, 24);
    ChartRendererGC r;
    r.begin(bitmap);
    EXPECT_EQ(wxSize(40, 20), r.size());
    r.setBrush(Rgba{255, 255, 255, 255});
    r.clear();
    r.setPen(Rgba{0, 0, 0, 255}, 2.0);
    r.line(0.0, 15.5, 40.0, 15.5); // anti-aliased geometry first, then the device lines
    r.setPen(Rgba{255, 0, 0, 255}, 1.0);
    r.pixelLine(2, 5, 10, 5);
    r.pixelRect(20, 2, 5, 4);
    EXPECT_GT(r.lineHeight(), 0);
    EXPECT_GE(r.lineHeight(), r.textExtent(L"8").y);
    r.end();
    const wxImage image = bitmap.ConvertToImage();
    for (int x = 2; x <= 10; ++x)
        EXPECT_EQ(wxColour(255, 0, 0), orvo::test::pixel(image, x, 5)) << x;
    EXPECT_EQ(wxColour(255, 255, 255), orvo::test::pixel(image, 11, 5));
    EXPECT_EQ(wxColour(255, 255, 255), orvo::test::pixel(image, 6, 4));
    EXPECT_EQ(wxColour(255, 0, 0), orvo::test::pixel(image, 20, 2));
    EXPECT_EQ(wxColour(255, 0, 0), orvo::test::pixel(image, 24, 5));
    EXPECT_EQ(wxColour(255, 255, 255), orvo::test::pixel(image, 22, 3));
    EXPECT_EQ(wxColour(0, 0, 0), orvo::test::pixel(image, 30, 15));
}

constexpr int kMillion = 1000000;

double wave(double s)
{
    return std::sin(s * 1.5e-5) * 650.0 + std::sin(s * 2e-3) * 180.0 + std::sin(s * 0.9) * 60.0;
}

/// A view of a million samples, laid out and drawn once.
void fillMillion(Chart2DView& view)
{
    auto x = makeAxis(true, 0, kMillion - 1, "sample");
    auto y = makeAxis(false, -1000, 1000, "value");
    y->verticalTitle = true;
    auto data = makeData(x, y, 0, kMillion - 1, wave);
    view.chart().addLayer(makeLayer(data));
    view.refreshChart();
}

TEST(Chart2DView, MillionPointsDecimatedWithAnExactReadout)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(900, 500));
    wxTheApp->SetTopWindow(frame);
    frame->CreateStatusBar(1);
    auto* view = new Chart2DView(frame);
    fillMillion(*view);
    frame->Show();
    view->SetSize(800, 400);
    view->canvas().renderBase();
    const Chart2D& chart = view->chart();
    const wxRect plot = chart.plotRect();
    ASSERT_GT(plot.width, 100);
    const ChartLayer2D& layer = *chart.layers().front();
    // At most four points per pixel column of the plot, whatever the number of samples.
    EXPECT_GT(layer.points.size(), std::size_t(plot.width));
    EXPECT_LE(layer.points.size(), std::size_t(4 * (plot.width + 6)));

    struct Case
    {
        const char* name;
        wxPoint point;
        bool over;
    };
    const Case cases[] = {
        {"first column", wxPoint(plot.x, plot.y + 5), true},
        {"inside", wxPoint(plot.x + 123, plot.y + plot.height / 2), true},
        {"the border column on the right", wxPoint(plot.x + plot.width, plot.y + 5), true},
        {"left of the plot", wxPoint(plot.x - 1, plot.y + 5), false},
        {"below the plot", wxPoint(plot.x + 10, plot.y + plot.height), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = -1, y = -1;
        ASSERT_EQ(c.over, view->readoutAt(c.point, x, y));
        if (!c.over)
            continue;
        const double pointer = (c.point.x - layer.xOffset) / layer.xScale;
        // A span of a million rounds to whole samples; Y is the data's own value there.
        EXPECT_EQ(std::round(pointer), x);
        EXPECT_LE(std::fabs(x - pointer), 0.5);
        EXPECT_EQ(wave(x), y);
        // The status bar shows the same numbers.
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(c.point);
        view->ProcessWindowEvent(motion);
        const std::string expected = "X = " + ChartNumberText(x).ToStdString() + ", Y = " + ChartNumberText(y).ToStdString();
        EXPECT_EQ(expected, frame->GetStatusBar()->GetStatusText(0).ToStdString());
    }
    EXPECT_DOUBLE_EQ(kMillion - 1, (plot.x + plot.width - layer.xOffset) / layer.xScale);
    wxMouseEvent outside(wxEVT_MOTION);
    outside.SetPosition(wxPoint(1, 1));
    view->ProcessWindowEvent(outside);
    EXPECT_EQ("", frame->GetStatusBar()->GetStatusText(0).ToStdString());
    frame->SetStatusText(L"something");
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    view->ProcessWindowEvent(leave);
    EXPECT_EQ("", frame->GetStatusBar()->GetStatusText(0).ToStdString());
    frame->Destroy();
    pumpPending();
}

TEST(Chart2DViewScreenshot, LightAndDark)
{
    orvo::test::shootLightAndDark(
        "chart2d", wxSize(900, 460),
        [](wxWindow* panel, wxSizer* sizer) {
            auto* view = new Chart2DView(panel);
            fillMillion(*view);
            auto& layers = view->chart().layers();
            layers.front()->lineWidth = 1.0;
            view->SetMinSize(wxSize(880, 440));
            sizer->Add(view, 1, wxEXPAND | wxALL, 10);
        },
        [](const wxImage& shot, bool dark) {
            // The plot background of the theme shows in the middle of the chart.
            const ChartStyle style = dark ? ChartStyle::dark() : ChartStyle::light();
            EXPECT_TRUE(orvo::test::hasColour(shot, style.plotBackground.red, style.plotBackground.green,
                                              style.plotBackground.blue));
        });
}

} // namespace
