#pragma once
// The table behind the pin-out view: one row per connector pin of the calibration's pin-out,
// with the pin, its wire, function, users, internal numbers, pull-up and comment; rows of pins
// used twice or with failing scripts are coloured, and the wire column draws a coloured,
// patterned stripe into an RGBA image that the view's cell renderer puts on screen.

#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_signal.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_pinusage.h"

namespace orvocom {

class ICalibration;

/// Item-model roles of the ECU core's models.
enum EcuModelRole : int { RoleCellText = 5, RoleToolTip = 6, RoleColumnKind = 12, RoleTextColour = 15, RoleBackground = 16 };

/// Opaque black on a light colour (luminance 128 or more), opaque white on a dark one; colours
/// as RGBA with red in the lowest byte.
std::uint32_t contrastColourFor(std::uint32_t rgba);

/// A cell to draw into: RGBA pixels, red first, row after row from the top.
struct PinoutCellImage
{
    PinoutCellImage(std::int32_t width, std::int32_t height);

    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
    /// The renderer's current background, red in the lowest byte.
    std::uint32_t background = 0xFFFFFFFFu;
    /// Resolution over 96 dots per inch, in whole percent.
    std::int32_t scalePercent = 100;
    std::int32_t characterHeight = 16;
};

class PinoutModel : public orvo::Model, public orvo::gui::wx::ModelEditorFactory
{
public:
    enum ColumnKind : std::int32_t { PinColumn, WireColumn, FunctionColumn, UsedByColumn, InternalColumn, PullupColumn,
                                     CommentColumn };
    struct Column
    {
        std::int32_t kind;
        orvo::String title;
    };
    struct Row
    {
        std::weak_ptr<EcuDefExtension::Pin> pin;
        PinUsage usage;
    };

    PinoutModel();
    ~PinoutModel() override;

    int rowCount(const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    int columnCount(const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    orvo::String columnName(int column, const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    orvo::String text(const orvo::ModelIndex& index, int role = RoleCellText) const override;
    orvo::Variant headerData(const orvo::ModelIndex& index, int role = orvo::RoleDisplay) const override;
    bool cellColour(const orvo::ModelIndex& index, int role, std::uint32_t& colour) const override;
    /// No cell is editable.
    wxWindow* createEditor(wxWindow* parent, orvo::Model& model, const orvo::ModelIndex& index,
                           const orvo::gui::wx::ModelEditorStyle& style,
                           orvo::ModelEditorHost* host) override;

    /// Binds the model; with the bound calibration it rebuilds the rows.
    void setCalibration(ICalibration* calibration);
    ICalibration* calibration() const { return m_calibration.get(); }
    const Row* rowAt(int row) const;
    const Column* columnAt(int column) const;
    /// Empty when the row's pin has gone.
    std::string pinIdAt(const Row& row) const;
    /// Draws the wire of a "Wire" cell whose pin exists; false for any other cell.
    bool drawCell(const orvo::ModelIndex& index, PinoutCellImage& image) const;

    /// "A05, P2" (cell text) or "A2D A05, PWM P2" (tool tip): the numbers the pin carries.
    static orvo::String internalPinsText(const EcuDefExtension::Pin& pin, bool toolTip);
    /// Empty below 1000 ohms; "10k", "4k7".
    static orvo::String pullupText(std::int32_t ohms);
    /// The wire stripe of a pin drawn over the image's background.
    static void drawWire(const EcuDefExtension::Wire& wire, PinoutCellImage& image);

private:
    void rebuildRows();
    void onChanges();
    void notifyLater();
    Row* usableRow(const orvo::ModelIndex& index) const;
    void computeUsage(Row& row) const;

    orvo::GuardedPtr<ICalibration> m_calibration;
    std::shared_ptr<EcuDefExtension> m_extension;
    std::vector<Column> m_columns;
    mutable std::vector<Row> m_rows;
    orvo::SignalConnection m_changesConnection;
    orvo::SignalConnection m_pinoutConnection;
    bool m_notifyPending = false;
};

} // namespace orvocom
