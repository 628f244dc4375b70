#pragma once
// Programs a firmware package (".finx") into a connected ECU through the engine's firmware
// programming: the XCP programming sequence, or the external flash library for the files it
// takes. One step: start the request, then complete with its result.

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class EcuProgramPGM : public EcuTransaction
{
public:
    static constexpr EcuError kNoRequest = 15;
    static constexpr EcuError kFileAccess = 58;

    explicit EcuProgramPGM(const orvo::String& firmwarePath);

    bool run() override;

private:
    orvo::String m_firmwarePath;
};

} // namespace orvocom
