#pragma once
// Colours as red, green, blue byte triples, fixed for the whole program.

#include <array>
#include <cstdint>

namespace orvo {

using ColourBytes = std::array<std::uint8_t, 3>;

inline constexpr ColourBytes kRedBytes{255, 0, 0};
inline constexpr ColourBytes kBlackBytes{0, 0, 0};
inline constexpr ColourBytes kWhiteBytes{255, 255, 255};
/// The default colour of a chart data set.
inline constexpr ColourBytes kChartDataSetColour = kRedBytes;

/// The basic palette offered where a few distinct colours are wanted.
inline constexpr std::array<ColourBytes, 16> kBasicPalette{{
    {0, 0, 0},
    {255, 255, 255},
    {0, 128, 128},
    {0, 255, 255},
    {255, 0, 0},
    {255, 127, 0},
    {255, 255, 0},
    {0, 0, 255},
    {0, 128, 0},
    {0, 255, 0},
    {192, 192, 192},
    {255, 0, 255},
    {22, 29, 31},
    {253, 184, 19},
    {30, 144, 255},
    {105, 105, 105},
}};

} // namespace orvo
