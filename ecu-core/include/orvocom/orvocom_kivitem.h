#pragma once
// An object that belongs to one ECU definition: its name and earlier names, the owning
// definition, its index in the definition's table of its kind and its free attributes.

#include <cstdint>
#include <map>
#include <vector>

#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

class KivItem : public MetaObject
{
public:
    explicit KivItem(Kiv* kiv = nullptr, const orvo::String& name = {}) : m_name(name), m_kiv(kiv) {}

    int accept(orvo::Visitor& visitor) override;
    KivItem* asKivItem() override { return this; }
    orvo::String getDisplayName(const ICalibration*) const override { return m_name; }
    void setName(const orvo::String& name) override { m_name = name; }
    Kiv* getKiv() const override { return m_kiv; }
    void setKiv(Kiv* kiv) { m_kiv = kiv; }
    std::int32_t getIndex() const override { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }
    std::int32_t getOldNameCount() const override { return std::int32_t(m_oldNames.size()); }
    orvo::String getOldName(std::int32_t i) const override;
    void setOldNames(std::vector<orvo::String> names) { m_oldNames = std::move(names); }

    bool hasAttribute(const orvo::String& key) const { return m_attributes.count(key) != 0; }
    orvo::String getAttribute(const orvo::String& key) const;
    void setAttribute(const orvo::String& key, const orvo::String& value) { m_attributes[key] = value; }

    virtual KivObjectId getObjectType() const { return UndefinedId; }

private:
    orvo::String m_name;
    Kiv* m_kiv = nullptr;
    std::int32_t m_index = -1;
    std::vector<orvo::String> m_oldNames;
    std::map<orvo::String, orvo::String> m_attributes;
};

} // namespace orvocom
