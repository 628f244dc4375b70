#pragma once
// An option of the definition: a scaled value the calibration sets once (a switch, a choice, a constant).

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Option : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    Option* clone() const override { return new Option(*this); }
    Option* asOption() const override { return const_cast<Option*>(this); }
    KivObjectId getObjectType() const override { return OptionId; }

    /// A word carried with the option; nothing here reads it.
    std::int32_t extraWord() const { return m_extraWord; }
    void setExtraWord(std::int32_t word) { m_extraWord = word; }
    /// Some item of the definition shows this option's text as its name.
    bool namesItems() const { return m_namesItems; }
    void setNamesItems(bool on) { m_namesItems = on; }

private:
    std::int32_t m_extraWord = 0;
    bool m_namesItems = false;
};

} // namespace orvocom
