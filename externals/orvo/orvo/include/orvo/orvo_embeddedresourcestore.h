#pragma once
// Images and help texts compiled into the program, indexed by kind, file name and display scale.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvo {

/// One row of the program's resource table.
struct EmbeddedResourceRow
{
    const char* kind;
    const char* fileName;
    /// Display scale in percent; 0 for texts.
    int scale;
    const char* resourceName;
};

struct EmbeddedResource
{
    std::string kind;
    std::string fileName;
    int scale = 0;
    /// Valid for the life of the process.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

class EmbeddedResourceStore
{
public:
    /// The store of the program.
    static EmbeddedResourceStore& instance();

    /// Adds a row to the program's table; the generated resource sources call it before main.
    static void addTableRow(const EmbeddedResourceRow& row);

    /// Loads every row of the program's table; rows whose resource is missing are skipped.
    void registerAll();
    void registerRows(const EmbeddedResourceRow* rows, std::size_t count);
    /// Inserted in scale order; an entry of the same kind, name and scale is replaced.
    void add(EmbeddedResource entry);

    /// All scales of a file, ascending; null when the kind or the name is unknown.
    const std::vector<EmbeddedResource>* find(const std::string& kind, const std::string& fileName) const;
    /// The smallest scale not below the requested one, else the largest.
    const EmbeddedResource* find(const std::string& kind, const std::string& fileName, int scale) const;

private:
    std::map<std::string, std::map<std::string, std::vector<EmbeddedResource>>> m_kinds;
};

} // namespace orvo
