// Values as readers see them, decoded or still stored, and reading the stored ones.

#include "cv5_internal.h"

#include <new>

namespace cv5 {

ValueView viewOfRecord(const CV5_Item& item, const std::uint8_t* record)
{
    StoredRecord r = decodeRecord(record);
    ValueView view;
    view.vid = r.vid;
    view.kind = static_cast<ValueKind>(r.kind);
    view.size = r.length;
    view.image = item.storedImage;
    if (r.place == kPlaceInline)
        view.bytes = item.storedImage->structure() + r.location;
    else
        view.offset = r.location;
    return view;
}

ValueView viewOfValue(CV5_Value& value)
{
    ValueView view;
    view.vid = value.vid;
    view.kind = value.kind;
    view.size = value.size();
    view.value = &value;
    if (value.isStored()) {
        view.image = value.stored.image;
        view.bytes = value.stored.bytes ? value.stored.bytes : value.pin ? value.pin->data() : nullptr;
        view.offset = value.stored.offset;
    } else {
        view.bytes = value.bytes.data();
    }
    return view;
}

bool findView(const CV5_Item& item, std::uint16_t vid, ValueView& view)
{
    if (item.storedImage) {
        std::uint32_t low = 0;
        std::uint32_t high = item.storedCount;
        while (low < high) {
            std::uint32_t middle = low + (high - low) / 2;
            const std::uint8_t* record = item.storedRecords + std::size_t{middle} * kValueRecordSize;
            std::uint16_t at = 0;
            std::memcpy(&at, record, 2);
            if (at == vid) {
                view = viewOfRecord(item, record);
                return true;
            }
            if (at < vid)
                low = middle + 1;
            else
                high = middle;
        }
        return false;
    }
    auto it = item.values.find(vid);
    if (it == item.values.end())
        return false;
    view = viewOfValue(*it->second);
    return true;
}

std::size_t viewCount(const CV5_Item& item)
{
    return item.storedImage ? item.storedCount : item.values.size();
}

std::string describeItem(const CV5_Item& item)
{
    std::string path;
    for (const CV5_Item* at = &item; at->parent; at = at->parent) {
        std::size_t index = 0;
        if (const CV5_Group* group = at->parent->findGroup(at->tid))
            index = static_cast<std::size_t>(std::find(group->items.begin(), group->items.end(), at) -
                                             group->items.begin());
        path.insert(0, (at->parent->parent ? "/" : "") + std::to_string(at->tid) + "[" + std::to_string(index) + "]");
    }
    std::string text = path.empty() ? "the root item" : "item " + path;
    ValueView name;
    if (findView(item, CV5_VID_NAME, name) && name.bytes && name.kind == ValueKind::Utf16 && name.size >= 2) {
        std::u16string utf16(static_cast<std::size_t>(name.size / 2), u'\0');
        std::memcpy(utf16.data(), name.bytes, utf16.size() * 2);
        utf16.resize(std::min(utf16.find(u'\0'), utf16.size()));
        text += " (\"" + utf16ToUtf8(utf16.data(), utf16.size()) + "\")";
    }
    return text;
}

std::int32_t failRead(CV5_Session& session, const CV5_Item& item, std::uint16_t vid, const Image& image,
                      ReadFailure failure)
{
    std::string what = "value " + std::to_string(vid) + " of " + describeItem(item);
    std::string file = image.path().empty() ? std::string() : " (\"" + image.path() + "\")";
    switch (failure) {
    case ReadFailure::Damaged:
        return session.fail(CV5_E_FORMAT, "The data file is corrupted: " + what + " does not match its checksum" + file);
    case ReadFailure::NoMemory:
        return session.fail(CV5_E_TOO_LARGE, "Not enough memory to read " + what + file);
    default:
        return session.fail(CV5_E_IO, "Cannot read " + what + file +
                                          ": the file was cut short or its storage failed while it was open");
    }
}

bool readView(const CV5_Item& item, const ValueView& view, std::uint64_t offset, void* destination,
              std::uint64_t length)
{
    if (length == 0)
        return true;
    if (view.bytes) {
        std::memcpy(destination, view.bytes + offset, static_cast<std::size_t>(length));
        return true;
    }
    ReadFailure failure = view.image->read(view.offset + offset, destination, static_cast<std::size_t>(length));
    if (failure == ReadFailure::None)
        return true;
    failRead(*item.session, item, view.vid, *view.image, failure);
    return false;
}

} // namespace cv5

void CV5_Item::loadValues()
{
    if (!storedImage)
        return;
    cv5::ValueMap decoded;
    decoded.reserve(storedCount);
    for (std::uint32_t i = 0; i < storedCount; ++i) {
        cv5::ValueView view = cv5::viewOfRecord(*this, storedRecords + std::size_t{i} * cv5::kValueRecordSize);
        CV5_Value* value = session->newValue(view.vid, this);
        value->kind = view.kind;
        value->stored = {storedImage, view.bytes, view.offset, view.size};
        decoded.appendLast(view.vid, value);
    }
    values = std::move(decoded);
    storedImage = nullptr;
    storedRecords = nullptr;
    storedCount = 0;
}

CV5_Value* CV5_Item::findValue(std::uint16_t vid)
{
    loadValues();
    auto it = values.find(vid);
    return it == values.end() ? nullptr : it->second;
}

void CV5_Session::keep(const cv5::Image& image)
{
    for (const auto& held : images)
        if (held.get() == &image)
            return;
    images.push_back(image.shared_from_this());
}
