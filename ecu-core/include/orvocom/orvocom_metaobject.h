#pragma once
// The root of every object of an ECU definition: one virtual interface through which views,
// files and the engine treat any definition object alike. Defaults are harmless; the derived
// classes override what applies to them.

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_units_unitid.h"
#include "orvo/orvo_visitor.h"
#include "orvocom/orvocom_axesvar.h"
#include "orvocom/orvocom_ecudataref.h"

namespace orvocom {

class EcuObject;
class FunctionTable;
class ICalibration;
class Kiv;
class KivItem;

class MetaObject : public orvo::GuardedObject
{
public:
    MetaObject() = default;
    MetaObject(const MetaObject&) = default;
    MetaObject& operator=(const MetaObject&) = default;
    ~MetaObject() override;

    /// Throws std::bad_cast when the visitor handles no class of the object's chain.
    virtual int accept(orvo::Visitor& visitor);
    /// A new unbound copy of the same class, owned by the caller.
    virtual MetaObject* clone() const = 0;
    virtual EcuObject* asEcuObject() { return nullptr; }
    virtual const EcuObject* asEcuObject() const { return nullptr; }
    virtual KivItem* asKivItem() { return nullptr; }

    virtual std::int32_t getElementCount(const ICalibration* calibration) const = 0;
    virtual EcuDataRef getComCode(const AxesVar& axes, const ICalibration* calibration) const;
    virtual void setName(const orvo::String&) {}
    virtual orvo::String getDisplayName(const ICalibration* calibration) const = 0;
    virtual orvo::String getName(const ICalibration* calibration = nullptr) const { return getDisplayName(calibration); }
    virtual Kiv* getKiv() const { return nullptr; }
    /// The object's own conversion table, or null.
    virtual FunctionTable* getFunctionTable(const ICalibration*) const { return nullptr; }
    virtual std::int32_t getIndex() const { return -1; }
    /// Earlier names the object still answers to.
    virtual std::int32_t getOldNameCount() const { return 0; }
    virtual orvo::String getOldName(std::int32_t) const { return {}; }
    virtual std::int32_t getElementPadding() const { return 0; }
    /// The process-wide empty units unless a class has units of its own.
    virtual const orvo::units::UnitID& getUnits(const ICalibration* calibration) const;
    virtual const orvo::units::UnitID& getBaseUnits() const;
    static const orvo::units::UnitID& noUnits();
    /// Element count x (element size + padding) - padding.
    virtual std::uint32_t getByteSize(const ICalibration* calibration) const;
};

} // namespace orvocom
