#pragma once
// Which objects of a definition the bytes of one telemetry or CAN message hold: for a
// communication code, the objects whose data overlap its bytes, each with a byte pack that marks
// which bytes of the object's own code fall inside the message. Used by the set-up editors.

#include <cstdint>
#include <utility>
#include <vector>

#include "orvocom/orvocom_ecucomcode.h"

namespace orvocom {

class EcuObject;
class Kiv;

/// High byte: the byte size of the object's code; low byte: bit n set when byte n of the
/// object's value (from its least significant byte) lies inside the resolved code.
using ComCodeBytePack = std::uint16_t;

class EcuComCodeResolver
{
public:
    struct Entry
    {
        EcuObject* object = nullptr;
        ComCodeBytePack pack = 0;
    };

    EcuComCodeResolver(const EcuComCode& code, const Kiv& kiv) : m_code(code), m_kiv(kiv) {}

    /// The object at the code's address first, then the others that overlap the code in the
    /// definition's order. Throws orvo::Exception for a byte order other than 1 or 2.
    void resolve();
    /// Throws orvo::Exception "EcuComCodeResolver::makeBytePack: Unsupported Endian Mode" for a
    /// byte order other than 1 or 2.
    ComCodeBytePack makeBytePack(const EcuComCode& objectCode) const;

    const std::vector<Entry>& resolved() const { return m_resolved; }
    const std::vector<EcuObject*>& objects() const { return m_objects; }

private:
    ComCodeBytePack bytePack(std::uint32_t start, std::uint32_t size) const;

    EcuComCode m_code;
    const Kiv& m_kiv;
    std::vector<Entry> m_resolved;
    std::vector<EcuObject*> m_objects;
};

/// A resolved code with its entries; moved, not copied.
class ComCodeResolution
{
public:
    ComCodeResolution(const EcuComCode& code, const Kiv& kiv);
    ComCodeResolution(ComCodeResolution&&) = default;
    ComCodeResolution& operator=(ComCodeResolution&&) = default;
    ComCodeResolution(const ComCodeResolution&) = delete;
    ComCodeResolution& operator=(const ComCodeResolution&) = delete;

    const EcuComCode& code() const { return m_code; }
    const std::vector<EcuComCodeResolver::Entry>& entries() const { return m_entries; }
    /// Removes the first entry of that object; a null or absent object changes nothing.
    void removeObject(const EcuObject* object);

private:
    EcuComCode m_code;
    std::vector<EcuComCodeResolver::Entry> m_entries;
};

} // namespace orvocom
