#include "orvo/orvo_filemoves.h"

#include <filesystem>
#include <system_error>

#include "orvo/orvo_filesystem.h"

namespace orvo {

namespace {

namespace fs = std::filesystem;

fs::path toFsPath(const String& s)
{
    return fs::path(ToUtf8(s));
}

fs::path normal(const String& s)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(toFsPath(s), ec);
    if (ec)
        p = toFsPath(s).lexically_normal();
    if (p.has_relative_path() && !p.has_filename())
        p = p.parent_path();
    return p;
}

bool moveOne(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found)
        return false;
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    // Another file system: copy, then remove the source only when the copy is complete.
    std::error_code copyError;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, copyError);
    if (copyError)
    {
        fs::remove_all(to, ec);
        return false;
    }
    fs::remove_all(from, ec);
    return !ec;
}

} // namespace

bool ArePathsEquivalent(const String& a, const String& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    const bool same = fs::equivalent(toFsPath(a), toFsPath(b), ec);
    if (!ec)
        return same;
    return normal(a) == normal(b);
}

bool IsPathOrAncestor(const String& ancestor, const String& path)
{
    if (ancestor.empty() || path.empty())
        return false;
    const fs::path top = normal(ancestor);
    const fs::path below = normal(path);
    auto t = top.begin();
    auto b = below.begin();
    for (; t != top.end(); ++t, ++b)
        if (b == below.end() || *t != *b)
            return false;
    return true;
}

bool DropMovesIntoFolder(const std::vector<String>& files, const String& folder)
{
    if (files.empty() || folder.empty())
        return false;
    const String& first = files.front();
    if (ArePathsEquivalent(GetParentPath(first), folder))
        return false;
    return !IsPathOrAncestor(first, folder);
}

bool MoveFilesToFolder(const std::vector<String>& files, const String& folder)
{
    const fs::path target = toFsPath(folder);
    bool all = true;
    for (const String& file : files)
    {
        const fs::path from = toFsPath(file);
        fs::path name = from.filename();
        if (name.empty())
            name = from.parent_path().filename();
        if (name.empty() || IsPathOrAncestor(file, folder))
        {
            all = false;
            continue;
        }
        all = moveOne(from, target / name) && all;
    }
    return all;
}

} // namespace orvo
