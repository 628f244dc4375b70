#include "orvo/orvo_gui_taggedgridcolumnwidths.h"

#include <cmath>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_validators.h"

namespace orvo {

namespace {

constexpr const wchar_t* kElement = L"tagged_cols";

std::vector<String> split(const String& text, wchar_t separator)
{
    std::vector<String> pieces;
    String piece;
    for (wxUniChar c : text) {
        if (c == separator) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

[[noreturn]] void badEntry(const String& entry)
{
    throw ArchiveException(String(L"bad tagged column width: ") + entry);
}

} // namespace

int TaggedGridColumnWidths::tagOf(const Grid& grid, int column)
{
    const Model* model = grid.model();
    if (!model)
        return -1;
    bool ok = false;
    const int tag = model->data(ModelIndex(-1, column), RoleColumnWidth).toInt(&ok);
    return ok && tag >= 0 ? tag : -1;
}

void TaggedGridColumnWidths::capture(Grid& grid)
{
    const gui::GridAxis& axis = grid.columnAxis();
    for (int c = 0; c < axis.count(); ++c) {
        const int tag = tagOf(grid, c);
        if (tag != -1)
            m_widths[tag] = double(axis.size(c));
    }
}

void TaggedGridColumnWidths::apply(Grid& grid) const
{
    const int count = grid.columnAxis().count();
    for (int c = 0; c < count; ++c) {
        const auto it = m_widths.find(tagOf(grid, c));
        if (it != m_widths.end())
            grid.setColWidth(c, float(it->second));
    }
}

void TaggedGridColumnWidths::serialize(const String& elementName, Grid& grid, Archive& archive)
{
    if (archive.isStoring() && m_widths.empty())
        return;
    ArchiveElementScope element(archive, elementName);
    if (!element.isOpen())
        return;
    if (archive.isStoring()) {
        int total = grid.columnAxis().totalSize();
        String list;
        for (const auto& [tag, width] : m_widths) {
            if (!list.empty())
                list += L',';
            list += IntToString(std::int32_t(tag)) + L":" + FormatDouble(width, 'g', -1);
        }
        serializeAttribute(archive, String(L"total"), total);
        serializeAttribute(archive, String(L"w"), list);
        return;
    }
    int total = grid.columnAxis().totalSize();
    String list;
    serializeAttribute(archive, String(L"total"), total);
    serializeAttribute(archive, String(L"w"), list);
    grid.columnAxis().setExtent(total);
    for (const String& entry : split(list, L',')) {
        const std::vector<String> parts = split(entry, L':');
        if (parts.size() < 2)
            continue;
        std::int64_t tag = 0;
        double width = 0.0;
        if (!gui::wx::ParseWholeSigned(parts[0], 10, tag) || tag < INT32_MIN || tag > INT32_MAX)
            badEntry(entry);
        if (!gui::wx::ParseWholeDouble(parts[1], width) || !std::isfinite(width))
            badEntry(entry);
        m_widths[int(tag)] = width;
    }
    apply(grid);
}

String TaggedGridColumnWidths::toText(Grid& grid)
{
    TaggedGridColumnWidths fresh;
    fresh.capture(grid);
    m_widths = fresh.m_widths;
    String text;
    try {
        ArchiveXml archive(Archive::Save);
        serialize(kElement, grid, archive);
        archive.writeToString(text, false);
    } catch (const Exception&) {
    }
    return text;
}

void TaggedGridColumnWidths::fromText(Grid& grid, const String& text)
{
    try {
        ArchiveXml archive(Archive::Load);
        archive.readFromString(text);
        serialize(kElement, grid, archive);
    } catch (const Exception&) {
    }
}

std::shared_ptr<SettingsProperty> TaggedGridColumnWidths::settings(const String& key, Grid& grid)
{
    auto widths = std::make_shared<TaggedGridColumnWidths>();
    Grid* g = &grid;
    return std::make_shared<SettingsPropertyLambda>(
        key, [widths, g]() { return Variant(widths->toText(*g)); },
        [widths, g](const Variant& value) { widths->fromText(*g, value.toString()); });
}

} // namespace orvo
