#pragma once
// The identity of one CAN port as stored in settings and sequences, and its list model.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_string.h"

namespace orvo {

/// Kind of CAN interface.
enum class CanPortType : std::int32_t
{
    PCan = 0,
    Kvaser = 1,
    Tandrix = 2,
    Udp = 3,
};

std::span<const ArchiveEnumName<CanPortType>> archiveEnumNames(CanPortType);

struct CanPortID
{
    CanPortID();
    CanPortID(const String& name, CanPortType type, std::int32_t dev);

    /// Element "port" with the attributes "name", "type" and "dev"; loading rebuilds xml.
    void serialize(Archive& ar);

    /// The name does not take part.
    friend bool operator==(const CanPortID& a, const CanPortID& b) noexcept
    {
        return a.type == b.type && a.dev == b.dev;
    }

    String name;
    CanPortType type = CanPortType::PCan;
    /// Device or channel number within the kind.
    std::int32_t dev = 0;
    std::string spare;
    /// The "port" element as XML text, kept in step with the fields above.
    std::string xml;

private:
    void rebuildXml();
};

struct CanPortIDTraits : FieldTraits<CanPortID>
{
    CanPortIDTraits();
};

class CanPortIDModel : public VectorModel<CanPortID, CanPortIDTraits>
{
public:
    CanPortIDModel();
    ~CanPortIDModel() override;

    /// The first row with the same type and dev, or -1.
    int indexOf(const CanPortID& id) const;
};

} // namespace orvo
