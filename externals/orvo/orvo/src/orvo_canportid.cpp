#include "orvo/orvo_canportid.h"

#include <algorithm>

#include "orvo/orvo_archivexmldoc.h"

namespace orvo {

namespace {
constexpr ArchiveEnumName<CanPortType> kTypeNames[] = {
    {CanPortType::PCan, L"pcan"},
    {CanPortType::Kvaser, L"kvaser"},
    {CanPortType::Tandrix, L"tandrix"},
    {CanPortType::Udp, L"udp"},
};
} // namespace

std::span<const ArchiveEnumName<CanPortType>> archiveEnumNames(CanPortType)
{
    return kTypeNames;
}

CanPortID::CanPortID()
{
    rebuildXml();
}

CanPortID::CanPortID(const String& name_, CanPortType type_, std::int32_t dev_) : name(name_), type(type_), dev(dev_)
{
    rebuildXml();
}

void CanPortID::serialize(Archive& ar)
{
    if (!ar.isStructured())
    {
        // Stream archives have no elements or attributes: the three values in their order.
        ar.serialize(name);
        serializeValue(ar, type);
        ar.serialize(dev);
    }
    else
    {
        ArchiveElementScope element(ar, L"port");
        if (!element.isOpen())
            return;
        serializeAttribute(ar, L"name", name);
        serializeAttribute(ar, L"type", type);
        serializeAttribute(ar, L"dev", dev);
    }
    if (ar.isLoading())
        rebuildXml();
}

void CanPortID::rebuildXml()
{
    ArchiveXmlDoc ar(Archive::Save | Archive::Text);
    {
        ArchiveElementScope element(ar, L"port");
        serializeAttribute(ar, L"name", name);
        serializeAttribute(ar, L"type", type);
        serializeAttribute(ar, L"dev", dev);
    }
    XmlDoc::WriteOptions options;
    options.declaration = false;
    xml = ar.document()->toUtf8(options);
}

CanPortIDTraits::CanPortIDTraits()
{
    auto& c = addColumn("CAN Port");
    c.text = [](const CanPortID& id) { return id.name; };
}

CanPortIDModel::CanPortIDModel() = default;

CanPortIDModel::~CanPortIDModel() = default;

int CanPortIDModel::indexOf(const CanPortID& id) const
{
    const auto& items = container();
    const auto it = std::find(items.begin(), items.end(), id);
    return it == items.end() ? -1 : int(it - items.begin());
}

} // namespace orvo
