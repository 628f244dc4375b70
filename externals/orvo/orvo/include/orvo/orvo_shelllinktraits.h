#pragma once
// The list of shell links that the places panel shows: one column, the link's own name (its
// description) or, without one, the display name of its target.

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_shelllink.h"

namespace orvo {

struct ShellLinkTraits : FieldTraits<ShellLink>
{
    ShellLinkTraits();
    /// Roles 5 and 6; every other role gives an empty text.
    static String linkText(const ShellLink& link, int role);
};

class ShellLinkModel : public DequeModel<ShellLink, ShellLinkTraits>
{
public:
    /// The first row, from the top, whose text for the role equals the text: character by
    /// character when exact, else without regard to case. Invalid when none does.
    ModelIndex find(const String& text, int role, bool exact) const override;
};

} // namespace orvo
