#pragma once
// The GUI payloads of orvo::Variant: the kinds Bitmap, Font and Icon hold one of these, so that
// the Variant itself needs no GUI header. Variant's GUI accessors are defined with them.

#include <memory>
#include <type_traits>

#include <wx/bitmap.h>
#include <wx/font.h>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

template <class T>
class VariantPayload final : public VariantGuiPayload
{
public:
    explicit VariantPayload(const T& value) : value(value) {}

    std::unique_ptr<VariantGuiPayload> clone() const override
    {
        return std::make_unique<VariantPayload>(value);
    }
    bool equals(const VariantGuiPayload& other) const override
    {
        if constexpr (std::is_same_v<T, wxFont>) {
            const auto* font = dynamic_cast<const VariantPayload*>(&other);
            return font && font->value == value;
        } else {
            return false;
        }
    }

    T value;
};

Variant FontVariant(const wxFont& font);
Variant BitmapVariant(const wxBitmap& bitmap);

} // namespace orvo::gui::wx
