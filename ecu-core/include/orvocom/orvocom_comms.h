#pragma once
// Root of the communication engines a comms factory creates; watched through guarded pointers.

#include "orvo/orvo_guardedobject.h"

namespace orvocom {

class Comms : public orvo::GuardedObject
{
public:
    Comms() = default;
    Comms(const Comms&) = delete;
    Comms& operator=(const Comms&) = delete;
    ~Comms() override;
};

} // namespace orvocom
