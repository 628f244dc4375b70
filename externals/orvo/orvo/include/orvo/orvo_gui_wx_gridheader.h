#pragma once
// What an owner-drawn grid needs of a column or row header: its window, its place, its
// sections' sizes and the scroll offset. Headers are counted and guarded; a grid treats a
// header that died as absent.

#include <wx/gdicmn.h>

#include "orvo/orvo_guardedobject.h"

class wxWindow;

namespace orvo {
class Model;
}

namespace orvo::gui::wx {

class GridHeader : public RefCountedGuardedObject
{
public:
    ~GridHeader() override;
    virtual wxWindow* window() = 0;
    virtual void setModel(Model* model) = 0;
    /// 4 horizontal (a column header), 8 vertical (a row header).
    virtual int orientation() const = 0;
    virtual wxSize bestSize() = 0;
    virtual int sectionCount() = 0;
    virtual void setSectionSize(int index, float size) = 0;
    virtual void setUniformSize(float size) = 0;
    virtual void setRect(const wxRect& rect) = 0;
    virtual void setScrollOffset(int pixels) = 0;
    virtual void setSectionAlignment(int index, int alignment) = 0;
};

} // namespace orvo::gui::wx
