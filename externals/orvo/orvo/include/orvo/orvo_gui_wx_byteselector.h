#pragma once
// Picks a set of bytes of a value of up to eight bytes: one cell per byte, most significant
// first between "MSB" and "LSB", and an "All Bytes" box.

#include "orvo/orvo_bytepack.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"

namespace orvo {
class ModelProxyOrient;
class StandardItemModel;
} // namespace orvo

namespace orvo::gui::wx {

class CheckBox;
class Label;
class ModelGridAuto;

class ByteSelector : public Panel
{
public:
    explicit ByteSelector(wxWindow* parent);
    ~ByteSelector() override;

    /// Any change of the selected bytes.
    Signal<> changed;

    /// Nothing when n is the count already; keeps "All Bytes", or else the selected bytes below n.
    void setByteCount(int n);
    int byteCount() const
    {
        return m_byteCount;
    }
    /// Throws std::domain_error (the pack's size limit) for more than 8 bytes.
    BytePack bytePack() const;
    void setBytePack(const BytePack& pack);

    ModelGridAuto* grid() const
    {
        return m_grid;
    }
    CheckBox* allBytes() const
    {
        return m_allBytes;
    }
    /// The model row of the byte: the most significant byte is row 0.
    int rowOfByte(int byte) const
    {
        return m_byteCount - 1 - byte;
    }

private:
    void applyPack(const BytePack& pack);
    void selectAll();
    void onGridSelection();

    int m_byteCount = 0;
    Label* m_msb = nullptr;
    Label* m_lsb = nullptr;
    ModelGridAuto* m_grid = nullptr;
    CheckBox* m_allBytes = nullptr;
    RefCountedGuardedPtr<StandardItemModel> m_model;
    RefCountedGuardedPtr<ModelProxyOrient> m_cells;
    bool m_applying = false;
};

} // namespace orvo::gui::wx
