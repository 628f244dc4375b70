// Conversion tables read from arbitrary definition-file bytes: every input ends in a table or
// the archive's read error; a table that was read converts any value, tidies, and writes back
// to bytes that read as the same table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>

#include "orvo/orvo_archive.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace {

bool sameBits(const orvocom::Var& a, const orvocom::Var& b)
{
    return a.type == b.type && a.payload == b.payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::int32_t version = std::int32_t(data[0] % 36);
    // The array form of older records reads the same bytes: a table or the read error.
    {
        orvocom::KivArchive arrays;
        arrays.startMemoryRead(std::span(data + 1, size - 1), version);
        try {
            const orvocom::FunctionTableRef t = orvocom::FunctionTable::readArrays(arrays);
            if (!t)
                std::abort();
            (void)t->rawToReal(orvocom::Var(std::uint64_t(data[0]), orvocom::Var::Int32));
            (void)t->realToRaw(orvocom::Var::fromDouble(data[0]));
        } catch (const orvo::ArchiveException&) {
        } catch (const std::exception&) {
            std::abort();
        }
    }

    orvocom::KivArchive in;
    in.startMemoryRead(std::span(data + 1, size - 1), version);
    orvocom::FunctionTableRef table;
    try {
        in.serializeFunctionTable(table);
    } catch (const orvo::ArchiveException&) {
        if (table)
            std::abort();
        return 0;
    } catch (const std::exception&) {
        std::abort();
    }
    if (!table)
        std::abort();

    for (std::size_t i = 0; i + 8 <= size && i < 64; i += 8) {
        std::uint64_t bits;
        std::memcpy(&bits, data + i, 8);
        (void)table->rawToReal(orvocom::Var(bits, orvocom::Var::Int64));
        (void)table->realToRaw(orvocom::Var(bits, orvocom::Var::Double));
    }

    orvocom::KivArchive out;
    out.startMemoryWrite(version);
    out.serializeFunctionTable(table);
    orvocom::KivArchive again;
    again.startMemoryRead(out.content(), version);
    orvocom::FunctionTableRef back;
    again.serializeFunctionTable(back);
    if (back->entries.size() != table->entries.size())
        std::abort();
    for (std::size_t i = 0; i < back->entries.size(); ++i)
        if (!sameBits(back->entries[i].raw, table->entries[i].raw) ||
            !sameBits(back->entries[i].real, table->entries[i].real))
            std::abort();

    table->tidy();
    return 0;
}
