#include "orvocom/orvocom_fileextensions.h"

#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_kiv.h"

#include <atomic>

namespace orvocom {

namespace {

std::atomic<bool> g_trimIdentity{false};
std::atomic<bool> g_generalisePatterns{true};

// Padded identities: names up to eight characters, versions up to five.
constexpr std::size_t PaddedNameLength = 8;
constexpr std::size_t PaddedVersionLength = 5;

orvo::String withoutLeadingDot(const orvo::String& extension)
{
    return orvo::StartsWith(extension, orvo::String(L".")) ? orvo::String(extension.Mid(1)) : extension;
}

bool containsWildcard(const orvo::String& text)
{
    return text.Find(L'*') != wxNOT_FOUND;
}

orvo::String singlePatternOf(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension,
                       bool generalise)
{
    const orvo::String e = withoutLeadingDot(extension);
    const orvo::String star(L"*");
    if ((prefix == star && (infix == star || infix.empty())) || (prefix.empty() && infix.empty()))
        return L"*." + e;
    if (!generalise)
        return L"*." + makeTrimmedExtension(prefix, infix, e);

    const orvo::String p0 = orvo::Trim(prefix);
    orvo::String q = orvo::Trim(infix);
    orvo::String patterns;
    for (;;) {
        orvo::String p = p0;
        for (;;) {
            if (!patterns.empty())
                patterns += L";";
            patterns += L"*." + makeExtension(p, q, e);
            if (prefix.empty() || containsWildcard(p))
                break;
            p += L" ";
            if (p.length() > PaddedNameLength)
                break;
        }
        if (infix.empty() || containsWildcard(q))
            break;
        q += L" ";
        if (q.length() > PaddedVersionLength)
            break;
    }
    return patterns;
}

} // namespace

bool trimIdentityInExtensions()
{
    return g_trimIdentity;
}

void setTrimIdentityInExtensions(bool trim)
{
    g_trimIdentity = trim;
}

bool generaliseFilterPatterns()
{
    return g_generalisePatterns;
}

void setGeneraliseFilterPatterns(bool generalise)
{
    g_generalisePatterns = generalise;
}

orvo::String makeExtension(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension)
{
    const orvo::String e = withoutLeadingDot(extension);
    if (prefix.empty() && infix.empty())
        return e;
    orvo::String out;
    if (!prefix.empty())
        out += prefix + L".";
    if (!infix.empty())
        out += infix + L".";
    return out + e;
}

orvo::String makeTrimmedExtension(const orvo::String& prefix, const orvo::String& infix,
                                  const orvo::String& extension)
{
    return makeExtension(orvo::Trim(prefix), orvo::Trim(infix), extension);
}

orvo::String makeIdentityExtension(const orvo::String& prefix, const orvo::String& infix,
                                   const orvo::String& extension)
{
    return trimIdentityInExtensions() ? makeTrimmedExtension(prefix, infix, extension)
                                      : makeExtension(prefix, infix, extension);
}

orvo::String makeCalibrationExtension(const EcuIdentity& identity, const orvo::String& extension)
{
    return makeIdentityExtension(identity.getName(), identity.getVersion(), extension);
}

orvo::String makeCalibrationExtension(const Kiv& kiv, const orvo::String& extension)
{
    return makeCalibrationExtension(kiv.identity(), extension);
}

orvo::String makeDefinitionExtension(const Kiv& kiv, const orvo::String& extension)
{
    return makeTrimmedExtension(kiv.ecuName(), kiv.getVersion(), extension);
}

orvo::String makeFilterPattern(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension,
                               bool generalise)
{
    if (extension.Find(L';') == wxNOT_FOUND)
        return singlePatternOf(prefix, infix, extension, generalise);
    orvo::String joined;
    std::size_t start = 0;
    const std::size_t n = extension.length();
    for (;;) {
        std::size_t end = start;
        while (end < n && extension[end] != L';')
            ++end;
        if (start > 0)
            joined += L";";
        joined += singlePatternOf(prefix, infix, orvo::String(extension.Mid(start, end - start)), generaliseFilterPatterns());
        if (end >= n)
            break;
        start = end + 1;
    }
    return joined;
}

orvo::String makeFilterPattern(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension)
{
    return makeFilterPattern(prefix, infix, extension, generaliseFilterPatterns());
}

orvo::String makeGeneralFilterPattern(const orvo::String& prefix, const orvo::String& infix,
                                      const orvo::String& extension)
{
    return makeFilterPattern(prefix, infix, extension, true);
}

orvo::String makeIdentityFilterPattern(const EcuIdentity& identity, const orvo::String& extension)
{
    return makeFilterPattern(identity.getName(), identity.getVersion(), extension, generaliseFilterPatterns());
}

} // namespace orvocom
