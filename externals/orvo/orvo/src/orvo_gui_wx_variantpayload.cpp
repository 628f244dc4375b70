#include "orvo/orvo_gui_wx_variantpayload.h"

namespace orvo {

namespace {

template <class T>
const T* payloadOf(const Variant& v, Variant::Type kind)
{
    if (v.type() != kind)
        return nullptr;
    const auto* p = dynamic_cast<const gui::wx::VariantPayload<T>*>(v.guiPayload());
    return p ? &p->value : nullptr;
}

} // namespace

Variant::Variant(const gui::wx::Icon& icon)
    : Variant(Type::Icon, std::make_unique<gui::wx::VariantPayload<gui::wx::Icon>>(icon))
{
}

wxFont Variant::toFont() const
{
    const wxFont* font = payloadOf<wxFont>(*this, Type::Font);
    return font ? *font : wxFont();
}

wxBitmap Variant::toBitmap() const
{
    const wxBitmap* bitmap = payloadOf<wxBitmap>(*this, Type::Bitmap);
    return bitmap ? *bitmap : wxNullBitmap;
}

gui::wx::Icon Variant::toIcon() const
{
    const gui::wx::Icon* icon = payloadOf<gui::wx::Icon>(*this, Type::Icon);
    return icon ? *icon : gui::wx::Icon();
}

bool Variant::getIcon(gui::wx::Icon& icon) const
{
    const gui::wx::Icon* held = payloadOf<gui::wx::Icon>(*this, Type::Icon);
    if (!held)
        return false;
    icon = *held;
    return true;
}

bool Variant::getBitmap(wxBitmap& bitmap) const
{
    const wxBitmap* held = payloadOf<wxBitmap>(*this, Type::Bitmap);
    if (!held)
        return false;
    bitmap = *held;
    return true;
}

namespace gui::wx {

Variant FontVariant(const wxFont& font)
{
    return Variant(Variant::Type::Font, std::make_unique<VariantPayload<wxFont>>(font));
}

Variant BitmapVariant(const wxBitmap& bitmap)
{
    return Variant(Variant::Type::Bitmap, std::make_unique<VariantPayload<wxBitmap>>(bitmap));
}

} // namespace gui::wx

} // namespace orvo
