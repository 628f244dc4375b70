#pragma once
// A scratch directory removed with everything in it, and a definition loader that answers from
// a list of definitions the test fills, for tests that write and read files.

#include "orvocom/orvocom_kiv.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orvocom::test {

struct Scratch
{
    Scratch()
    {
        char pattern[] = "/tmp/calfileXXXXXX";
        if (::mkdtemp(pattern))
            path = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    orvo::String file(const std::string& name) const { return orvo::FromUtf8(path + "/" + name); }
    std::string path;
};

/// Loads definitions for identities from a list the test fills.
struct Loader
{
    Loader()
    {
        Kiv::setLoader([this](const EcuIdentity& id) -> orvo::RefCountedGuardedPtr<Kiv> {
            for (auto& k : known)
                if (k->identity().compare(id))
                    return k;
            return {};
        });
    }
    ~Loader() { Kiv::setLoader({}); }
    std::vector<orvo::RefCountedGuardedPtr<Kiv>> known;
};

} // namespace orvocom::test
