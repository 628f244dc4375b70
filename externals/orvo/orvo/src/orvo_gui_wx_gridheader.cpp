#include "orvo/orvo_gui_wx_gridheader.h"

namespace orvo::gui::wx {

GridHeader::~GridHeader() = default;

} // namespace orvo::gui::wx
