#pragma once
// The kinds of object an ECU definition holds, with their user-visible names.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvocom {

enum KivObjectId : std::int32_t {
    EcuRegisterId = 0,
    LogBufferId = 1,
    TitleId = 2,
    CalibrationNameId = 3,
    AuthorId = 4,
    SerialNumberId = 5,
    SecurityId = 6,
    OptionId = 7,
    ParameterId = 8,
    TableId = 9,
    MapId = 10,
    StringId = 11,
    DataStreamId = 12,
    UserScalarId = 13,
    EnumerationId = 14,
    ParameterTableId = 15,
    ProfileId = 16,
    LogMapId = 17,
    CategoryId = 18,
    LogMapTargetId = 19,
    FeatureStatId = 20,
    FeatureCtrlId = 21,
    VirtualObjectId = 22,
    UndefinedId = 23,
};

/// Any code outside 0 to 22 gives "Undefined".
const orvo::String& objectTypeName(std::int32_t id);
/// Also accepts "Parameter" and "Parameter Table"; unknown names give UndefinedId.
KivObjectId objectTypeFromName(const orvo::String& name);

} // namespace orvocom
