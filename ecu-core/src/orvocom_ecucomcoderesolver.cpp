#include "orvocom/orvocom_ecucomcoderesolver.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"

#include <algorithm>

namespace orvocom {

void EcuComCodeResolver::resolve()
{
    m_resolved.clear();
    if (m_code.sizeField() == 0) {
        m_objects.clear();
        return;
    }
    m_objects = m_kiv.findObjectsOverlapping(m_code.toAddressRange());
    // The address index keeps its objects by identity; kind and index give the editors the
    // same list every time.
    std::stable_sort(m_objects.begin(), m_objects.end(), [](const EcuObject* a, const EcuObject* b) {
        const auto ka = a->getObjectType(), kb = b->getObjectType();
        return ka != kb ? ka < kb : a->getIndex() < b->getIndex();
    });
    const auto atAddress = std::find_if(m_objects.begin(), m_objects.end(), [&](const EcuObject* o) {
        return o->dataRef().address == m_code.address() && o->dataRef().addressExtension == 0;
    });
    if (atAddress != m_objects.end())
        std::rotate(m_objects.begin(), atAddress, atAddress + 1);
    for (EcuObject* object : m_objects) {
        const EcuDataRef own = object->getComCode(Axes::empty(), nullptr);
        m_resolved.push_back({object, bytePack(own.address, own.size)});
    }
}

ComCodeBytePack EcuComCodeResolver::makeBytePack(const EcuComCode& objectCode) const
{
    return bytePack(objectCode.address(), objectCode.byteSize());
}

ComCodeBytePack EcuComCodeResolver::bytePack(std::uint32_t start, std::uint32_t size) const
{
    const std::int32_t mode = m_kiv.endianMode();
    if (mode != 1 && mode != 2)
        throw orvo::Exception(orvo::translate(orvo::String("EcuComCodeResolver::makeBytePack: Unsupported Endian Mode")));
    std::uint32_t low = 0;
    const std::uint64_t begin = m_code.address(), end = begin + m_code.byteSize();
    for (std::uint64_t i = begin; i < end; ++i) {
        if (i < start || i >= std::uint64_t(start) + size)
            continue;
        const std::uint64_t n = mode == 1 ? i - start : std::uint64_t(start) + size - i - 1;
        if (n < 8)
            low |= 1u << n;
    }
    return ComCodeBytePack((std::min<std::uint32_t>(size, 0xFF) << 8) | low);
}

ComCodeResolution::ComCodeResolution(const EcuComCode& code, const Kiv& kiv) : m_code(code)
{
    EcuComCodeResolver resolver(code, kiv);
    resolver.resolve();
    m_entries = resolver.resolved();
}

void ComCodeResolution::removeObject(const EcuObject* object)
{
    if (!object)
        return;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const EcuComCodeResolver::Entry& e) { return e.object == object; });
    if (it != m_entries.end())
        m_entries.erase(it);
}

} // namespace orvocom
