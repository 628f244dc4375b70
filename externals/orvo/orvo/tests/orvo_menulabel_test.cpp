#include "orvo/orvo_menulabel.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo::gui::wx;
using orvo::String;

TEST(MenuLabel, PlainLabelsAndMnemonics)
{
    struct Case
    {
        const wchar_t* label;
        const wchar_t* plain;
        int mnemonic;
    };
    const Case cases[] = {
        {L"Save &As...\tCtrl-Shift-S", L"Save As...", 5},
        {L"&Open...\tCtrl-O", L"Open...", 0},
        {L"Fish && Chips", L"Fish & Chips", -1},
        {L"&&Save", L"&Save", -1},
        {L"A&b&c", L"Abc", 1},
        {L"Rename\tF2", L"Rename", -1},
        {L"Tail&", L"Tail", 4},
        {L"", L"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(String(c.label).ToStdString());
        EXPECT_EQ(String(c.plain), PlainLabel(c.label));
        EXPECT_EQ(c.mnemonic, MnemonicIndex(c.label));
    }
}

TEST(MenuLabel, ToolAndMenuTexts)
{
    String accel;
    EXPECT_TRUE(LabelAcceleratorPart(L"Save &As...\tCtrl-Shift-S", accel));
    EXPECT_EQ(String(L"Ctrl-Shift-S"), accel);
    EXPECT_FALSE(LabelAcceleratorPart(L"Plain", accel));
    EXPECT_EQ(String(L"Save As... (Ctrl+Shift+S)"), ToolLabel(L"Save As...", L"Ctrl+Shift+S"));
    EXPECT_EQ(String(L"Save As..."), ToolLabel(L"Save As...", L""));
    EXPECT_EQ(String(L""), ToolLabel(L"", L"F2"));
    EXPECT_EQ(String(L"\tF2"), MenuAcceleratorText(L"F2"));
    EXPECT_EQ(String(), MenuAcceleratorText(L""));
}

} // namespace
