#pragma once
// One file kept in the ECU (a logger setup, a definition, the identity...), addressed by the
// native protocol's file kind: read into a local file, written from one, or erased. Each makes
// sure the calibration mirror is synchronised, issues one engine request and reports its time.

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class EcuFileXfer : public EcuTransaction
{
public:
    bool run() override;
    int kind() const { return m_kind; }

protected:
    EcuFileXfer(const orvo::String& name, int kind, const char* doneText);
    /// The engine request; 0 when none was made.
    virtual std::uint64_t issue() = 0;

    int m_kind;

private:
    void onDone(EcuError result);

    const char* m_doneText;
};

class EcuReadEcuFile : public EcuFileXfer
{
public:
    EcuReadEcuFile(int kind, const orvo::String& path);

private:
    std::uint64_t issue() override;
    orvo::String m_path;
};

class EcuWriteEcuFile : public EcuFileXfer
{
public:
    EcuWriteEcuFile(int kind, const orvo::String& path);

private:
    std::uint64_t issue() override;
    orvo::String m_path;
};

class EcuEraseEcuFile : public EcuFileXfer
{
public:
    explicit EcuEraseEcuFile(int kind);

private:
    std::uint64_t issue() override;
};

} // namespace orvocom
