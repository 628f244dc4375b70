#include "orvocom/orvocom_pinoutmodel.h"

#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvocom_icalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace orvocom {

namespace {

using Ext = EcuDefExtension;

constexpr std::uint32_t OpaqueBlack = 0xFF000000u;
constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFFu;

std::uint8_t channelOf(std::uint32_t rgba, int shift)
{
    return std::uint8_t((rgba >> shift) & 0xFF);
}

std::uint32_t packRgba(const orvo::ColourRgba& c)
{
    return std::uint32_t(c.red) | std::uint32_t(c.green) << 8 | std::uint32_t(c.blue) << 16 |
           std::uint32_t(c.alpha) << 24;
}

// 256 entries: each colour spans a share of the table by its width, colours past the widths
// list weighing 1; with no weight at all every colour gets an equal share.
std::vector<std::uint32_t> wireColourTable(const Ext::Wire& wire)
{
    const std::size_t n = wire.colours.size();
    std::vector<double> weights(n, 1.0);
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i < wire.widths.size())
            weights[i] = std::max(0.0, wire.widths[i]);
        total += weights[i];
    }
    if (!(total > 0.0)) {
        std::fill(weights.begin(), weights.end(), 1.0);
        total = double(n);
    }
    std::vector<std::uint32_t> table(256, packRgba(wire.colours.back()));
    double start = 0.0;
    std::size_t entry = 0;
    for (std::size_t i = 0; i < n && entry < 256; ++i) {
        start += weights[i] / total * 256.0;
        const std::size_t end = i + 1 == n ? 256 : std::min<std::size_t>(256, std::size_t(std::lround(start)));
        for (; entry < end; ++entry)
            table[entry] = packRgba(wire.colours[i]);
    }
    return table;
}

} // namespace

std::uint32_t contrastColourFor(std::uint32_t rgba)
{
    const double luminance =
        0.299 * channelOf(rgba, 0) + 0.587 * channelOf(rgba, 8) + 0.114 * channelOf(rgba, 16);
    return luminance >= 128.0 ? OpaqueBlack : OpaqueWhite;
}

PinoutCellImage::PinoutCellImage(std::int32_t w, std::int32_t h)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(std::size_t(width) * std::size_t(height) * 4, 0)
{
}

std::uint32_t PinoutCellImage::pixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

PinoutModel::PinoutModel()
{
    const std::pair<ColumnKind, const wchar_t*> columns[] = {
        {PinColumn, L"Pin"},       {WireColumn, L"Wire"},       {FunctionColumn, L"Function"},
        {UsedByColumn, L"Used By"}, {InternalColumn, L"Internal Pin(s)"}, {PullupColumn, L"Pullup"},
        {CommentColumn, L"Comment"},
    };
    for (const auto& [kind, title] : columns)
        m_columns.push_back({kind, orvo::translate(orvo::String(title))});
}

PinoutModel::~PinoutModel() = default;

int PinoutModel::rowCount(const orvo::ModelIndex&) const
{
    return int(m_rows.size());
}

int PinoutModel::columnCount(const orvo::ModelIndex&) const
{
    return int(m_columns.size());
}

orvo::String PinoutModel::columnName(int column, const orvo::ModelIndex&) const
{
    const Column* c = columnAt(column);
    return c ? c->title : orvo::String();
}

const PinoutModel::Row* PinoutModel::rowAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows.size() ? &m_rows[std::size_t(row)] : nullptr;
}

const PinoutModel::Column* PinoutModel::columnAt(int column) const
{
    return column >= 0 && std::size_t(column) < m_columns.size() ? &m_columns[std::size_t(column)] : nullptr;
}

std::string PinoutModel::pinIdAt(const Row& row) const
{
    const auto pin = row.pin.lock();
    return pin ? pin->id : std::string();
}

PinoutModel::Row* PinoutModel::usableRow(const orvo::ModelIndex& index) const
{
    if (index.row() < 0 || std::size_t(index.row()) >= m_rows.size() || !columnAt(index.column()))
        return nullptr;
    Row& row = m_rows[std::size_t(index.row())];
    return row.pin.expired() ? nullptr : &row;
}

void PinoutModel::computeUsage(Row& row) const
{
    if (row.usage.computed)
        return;
    const auto pin = row.pin.lock();
    if (ICalibration* cal = m_calibration.get(); cal && pin)
        row.usage.compute(cal, *pin);
}

orvo::String PinoutModel::internalPinsText(const Ext::Pin& pin, bool toolTip)
{
    orvo::String out;
    auto add = [&](const Ext::OptionalInt& n, const wchar_t* tip, const wchar_t* cell, bool pad) {
        if (!n.set)
            return;
        if (!out.empty())
            out += L", ";
        std::wstring number = std::to_wstring(n.value);
        if (pad && n.value >= 0 && number.size() < 2)
            number.insert(0, 2 - number.size(), L'0');
        out += orvo::String(toolTip ? tip : cell).arg(orvo::String(number));
    };
    add(pin.a2d, L"A2D A%0", L"A%0", true);
    add(pin.pwm, L"PWM P%0", L"P%0", false);
    add(pin.outPin, L"Out Pin O%0", L"O%0", false);
    add(pin.swt, L"Switch S%0", L"S%0", false);
    add(pin.timer, L"Timer T%0", L"T%0", false);
    return out;
}

orvo::String PinoutModel::pullupText(std::int32_t ohms)
{
    if (ohms < 1000)
        return orvo::String();
    if (ohms % 1000 == 0)
        return orvo::String(std::to_wstring(ohms / 1000) + L"k");
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", ohms / 1000.0);
    std::string text(buffer);
    std::replace(text.begin(), text.end(), '.', 'k');
    return orvo::FromUtf8(text);
}

orvo::String PinoutModel::text(const orvo::ModelIndex& index, int role) const
{
    if (role != RoleCellText && role != RoleToolTip)
        return orvo::String();
    Row* row = usableRow(index);
    if (!row)
        return orvo::String();
    const auto pin = row->pin.lock();
    switch (columnAt(index.column())->kind) {
    case PinColumn: return orvo::FromUtf8(pin->id);
    case WireColumn: return orvo::FromUtf8(pin->wire.text);
    case FunctionColumn: return orvo::FromUtf8(pin->func);
    case UsedByColumn:
        computeUsage(*row);
        return row->usage.users;
    case InternalColumn: return internalPinsText(*pin, role == RoleToolTip);
    case PullupColumn: return pullupText(pin->pullup);
    case CommentColumn:
        computeUsage(*row);
        return row->usage.errors.empty() ? orvo::FromUtf8(pin->comment) : row->usage.errors;
    default: return orvo::String();
    }
}

orvo::Variant PinoutModel::headerData(const orvo::ModelIndex& index, int role) const
{
    if (role == RoleColumnKind)
        if (const Column* c = columnAt(index.column()))
            return orvo::Variant(std::int32_t(c->kind));
    return orvo::Model::headerData(index, role);
}

bool PinoutModel::cellColour(const orvo::ModelIndex& index, int role, std::uint32_t& colour) const
{
    Row* row = usableRow(index);
    if (!row)
        return false;
    computeUsage(*row);
    const std::uint32_t mark = row->usage.colour;
    if ((mark >> 24) == 0)
        return false;
    if (role == RoleBackground) {
        colour = mark;
        return true;
    }
    if (role == RoleTextColour) {
        colour = contrastColourFor(mark);
        return true;
    }
    return false;
}

wxWindow* PinoutModel::createEditor(wxWindow*, orvo::Model&, const orvo::ModelIndex&,
                                    const orvo::gui::wx::ModelEditorStyle&, orvo::ModelEditorHost*)
{
    return nullptr;
}

void PinoutModel::setCalibration(ICalibration* calibration)
{
    if (calibration != m_calibration.get()) {
        m_rows.clear();
        m_changesConnection.disconnect();
        m_pinoutConnection.disconnect();
        m_calibration = calibration;
        if (calibration) {
            m_changesConnection = calibration->changes.connect([this](const ICalibration::Changes&) { onChanges(); });
            m_pinoutConnection = calibration->pinoutChanged.connect([this] { setCalibration(m_calibration.get()); });
        }
    }
    rebuildRows();
}

void PinoutModel::rebuildRows()
{
    m_rows.clear();
    ICalibration* cal = m_calibration.get();
    const auto extension = cal ? cal->getPinout() : nullptr;
    if (!extension) {
        m_extension.reset();
    } else {
        m_extension = extension->shared_from_this();
        for (const auto& connector : m_extension->connectors())
            for (const auto& section : connector->sections)
                for (const auto& pin : section->pins)
                    m_rows.push_back(Row{pin, PinUsage{}});
    }
    notifyReset();
}

void PinoutModel::onChanges()
{
    for (Row& row : m_rows)
        row.usage.reset();
    notifyLater();
}

// Any number of change notices in one turn of the GUI thread give one announcement.
void PinoutModel::notifyLater()
{
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    orvo::MessageDelegateServer::instance().post(
        orvo::makeMessageDelegate([model = orvo::GuardedPtr<PinoutModel>(this)] {
            if (PinoutModel* m = model.get()) {
                m->m_notifyPending = false;
                m->notifyChanged();
            }
        }));
}

bool PinoutModel::drawCell(const orvo::ModelIndex& index, PinoutCellImage& image) const
{
    const Row* row = usableRow(index);
    if (!row || columnAt(index.column())->kind != WireColumn)
        return false;
    drawWire(row->pin.lock()->wire, image);
    return true;
}

void PinoutModel::drawWire(const Ext::Wire& wire, PinoutCellImage& image)
{
    // 1. The cell takes the background.
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            image.pixels[i + std::size_t(c)] = channelOf(image.background, 8 * c);
    if (wire.colours.empty())
        return;

    // 2. The stripe: 5 pixels (scaled) in from each side, at most two thirds of a character
    // high, centred.
    const double scale = std::max(1, image.scalePercent) / 100.0;
    const std::int32_t inset = std::int32_t(std::lround(5 * scale));
    const std::int32_t stripeWidth = image.width - 2 * inset;
    const std::int32_t stripeHeight = std::min(image.height, image.characterHeight * 2 / 3);
    if (stripeWidth <= 0 || stripeHeight <= 0)
        return;
    const std::int32_t top = (image.height - stripeHeight) / 2;

    const std::vector<std::uint32_t> table = wireColourTable(wire);
    const double pen = scale;
    const double half = stripeHeight / 2.0;
    const std::uint32_t outline = contrastColourFor(image.background);
    const bool plain = wire.colours.size() == 1 || wire.pattern == Ext::Solid;
    // The gradient runs across the wire; diagonal and transverse stripes turn it.
    const double angle = wire.pattern == Ext::Diagonal ? 45.0 : wire.pattern == Ext::Transverse ? 90.0 : 0.0;
    const double radians = angle * 3.14159265358979323846 / 180.0;
    const double ax = std::sin(radians), ay = std::cos(radians);
    const double period = wire.pattern == Ext::Diagonal     ? 20 * scale
                          : wire.pattern == Ext::Transverse ? 30 * scale
                                                            : half;
    auto colourAt = [&](double x, double y) -> std::uint32_t {
        // The outline: a pen of one scaled pixel, inset by half its width.
        if (x < pen || y < pen || x > stripeWidth - pen || y > stripeHeight - pen)
            return outline;
        if (plain)
            return packRgba(wire.colours.front());
        double t;
        if (wire.pattern == Ext::Line) {
            t = std::clamp((y - pen) / half, 0.0, 1.0);
        } else {
            const double g = (x * ax + y * ay) / period;
            t = g - std::floor(g);
        }
        return table[std::min<std::size_t>(255, std::size_t(t * 256.0))];
    };

    // 3. Anti-aliased by 4 x 4 samples a pixel.
    constexpr int Samples = 4;
    for (std::int32_t py = 0; py < stripeHeight; ++py) {
        for (std::int32_t px = 0; px < stripeWidth; ++px) {
            unsigned sum[3] = {0, 0, 0};
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const std::uint32_t c = colourAt(px + (sx + 0.5) / Samples, py + (sy + 0.5) / Samples);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += channelOf(c, 8 * k);
                }
            std::uint8_t* out =
                &image.pixels[(std::size_t(top + py) * std::size_t(image.width) + std::size_t(inset + px)) * 4];
            for (int k = 0; k < 3; ++k)
                out[k] = std::uint8_t((sum[k] + Samples * Samples / 2) / (Samples * Samples));
            out[3] = 255;
        }
    }
}

} // namespace orvocom
