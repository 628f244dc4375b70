#include "orvo/orvo_gridcolumns.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_validators.h"

namespace orvo::gui {

namespace {

constexpr double kLargestWidth = 100000.0;

int percentOf(int scalePercent)
{
    return scalePercent == 0 ? 100 : scalePercent;
}

template <class T>
String streamed(T value)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return String(out.str());
}

std::vector<String> pieces(const String& list)
{
    std::vector<String> out;
    String piece;
    for (wxUniChar c : list) {
        if (c == L';') {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        out.push_back(piece);
    return out;
}

} // namespace

void writeColumnWidths(Archive& ar, const GridAxis& columns, int scalePercent, const String& element)
{
    const int percent = percentOf(scalePercent);
    ArchiveElementScope cols(ar, element);
    int total = columns.totalSize();
    double totalDp = double(total) * 100.0 / percent;
    String widths;
    String widthsDp;
    for (int i = 0; i < columns.count(); ++i) {
        const float width = columns.size(i);
        if (i > 0) {
            widths += L';';
            widthsDp += L';';
        }
        widths += streamed(width);
        widthsDp += streamed(double(width) * 100.0 / percent);
    }
    serializeAttribute(ar, String("total"), total);
    serializeAttribute(ar, String("total_dp"), totalDp);
    serializeAttribute(ar, String("widths"), widths);
    serializeAttribute(ar, String("widths_dp"), widthsDp);
}

bool readColumnWidths(Archive& ar, GridAxis& columns, int scalePercent, const String& element)
{
    const int percent = percentOf(scalePercent);
    int total = columns.totalSize();
    double totalDp = -1.0;
    String widths;
    String widthsDp;
    {
        ArchiveElementScope cols(ar, element);
        if (!cols.isOpen())
            return false;
        serializeAttribute(ar, String("total"), total);
        serializeAttribute(ar, String("total_dp"), totalDp);
        serializeAttribute(ar, String("widths"), widths);
        serializeAttribute(ar, String("widths_dp"), widthsDp);
    }
    const std::vector<String> dp = pieces(widthsDp);
    const bool inPixels = dp.empty();
    const std::vector<String> list = inPixels ? pieces(widths) : dp;
    if (inPixels || !(totalDp >= 0.0) || totalDp > 1e9)
        columns.setExtent(total);
    else
        columns.setExtent(int(totalDp * percent / 100.0));
    for (std::size_t i = 0; i < list.size() && int(i) < columns.count(); ++i) {
        double width = 0.0;
        if (!wx::ParseWholeDouble(list[i], width) || !std::isfinite(width))
            continue;
        if (!inPixels)
            width = double(int(width * percent / 100.0));
        if (width < 0.0 || width > kLargestWidth)
            continue;
        const int column = int(i);
        const bool resizable = columns.isResizable(column);
        columns.setResizable(column, true);
        columns.resize(column, float(width));
        columns.setResizable(column, resizable);
    }
    return true;
}

String columnWidthsToString(const GridAxis& columns, int scalePercent)
{
    try {
        ArchiveXml ar(Archive::Save);
        writeColumnWidths(ar, columns, scalePercent, String(L"cols"));
        String text;
        ar.writeToString(text, false);
        return text;
    } catch (const std::runtime_error&) {
        return String();
    }
}

bool columnWidthsFromString(GridAxis& columns, int scalePercent, const String& text)
{
    if (text.empty())
        return false;
    try {
        ArchiveXml ar(Archive::Load);
        ar.readFromString(text);
        return readColumnWidths(ar, columns, scalePercent, String(L"cols"));
    } catch (const std::runtime_error&) {
        return false;
    }
}

} // namespace orvo::gui
