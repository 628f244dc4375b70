#include "orvo/orvocom_icalibration.h"

#include "orvo/orvo_exception.h"

namespace orvocom {

ICalibration::ICalibration() = default;
ICalibration::~ICalibration() = default;

void ICalibration::addRef()
{
    RefCountedGuardedObject::addRef();
}

void ICalibration::release()
{
    RefCountedGuardedObject::release();
}

bool ICalibration::setValueForKey(const orvo::String&, const orvo::Variant&)
{
    throw orvo::Exception(orvo::translate(orvo::String("ICalibration::setValueForKey Not implemented")));
}

orvo::Variant ICalibration::valueForKey(const orvo::String&, const orvo::Variant&) const
{
    throw orvo::Exception(orvo::translate(orvo::String("ICalibration::valueForKey Not implemented")));
}

void ICalibration::clearValueForKey(const orvo::String&)
{
    throw orvo::Exception(orvo::translate(orvo::String("ICalibration::clearValueForKey Not implemented")));
}

} // namespace orvocom
