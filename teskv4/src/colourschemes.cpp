#include "teskv4/colourschemes.h"

#include <filesystem>
#include <list>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_folderscan.h"

namespace {

const wchar_t* const kSchemesFolder = L"colour_schemes";

} // namespace

void collectColourSchemeFiles(const orvo::String& folder, std::vector<orvo::String>& paths)
{
    orvo::ScanOptions options;
    options.folder = folder;
    std::list<orvo::String> found;
    if (!orvo::ScanFolder(options, orvo::String(L"*.orvcs"), found))
        return;
    paths.insert(paths.end(), found.begin(), found.end());
}

orvo::String preinstalledColourSchemesFolder()
{
    return orvo::AppendPath(orvo::GetProductFolder(orvo::FolderCommonAppData, false), orvo::String(kSchemesFolder));
}

orvo::String userColourSchemesFolder()
{
    return orvo::AppendPath(orvo::GetProductFolder(orvo::FolderRoamingAppData, true), orvo::String(kSchemesFolder));
}

std::vector<orvo::String> listColourSchemes()
{
    std::vector<orvo::String> paths;
    collectColourSchemeFiles(preinstalledColourSchemesFolder(), paths);
    collectColourSchemeFiles(userColourSchemesFolder(), paths);
    return paths;
}

orvo::String colourSchemeName(const orvo::String& path)
{
    return orvo::String(std::filesystem::path(path.ToStdWstring()).stem().wstring());
}
