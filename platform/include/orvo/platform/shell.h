#pragma once
// The Windows shell namespace (desktop, computer, network, folders) over the file system. Item id
// lists keep the shell's packed form (16-bit byte counts, a 0 terminator); each id holds a kind
// byte and a UTF-8 name of ours. Differs: the desktop is a virtual root (Home, Computer, Network)
// without a folder of its own; the network folder lists nothing and binds servers by name only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvo::platform::shell {

using HResult = std::int32_t;

constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);
constexpr HResult E_FILE_NOT_FOUND = static_cast<HResult>(0x80070002u);
constexpr HResult E_NOT_A_FOLDER = static_cast<HResult>(0x8007010Bu);
constexpr HResult E_BAD_NETPATH = static_cast<HResult>(0x80070035u);

inline bool Failed(HResult hr)
{
    return hr < 0;
}

enum : std::uint32_t
{
    SFGAO_CANCOPY = 0x1,
    SFGAO_CANMOVE = 0x2,
    SFGAO_CANLINK = 0x4,
    SFGAO_CANRENAME = 0x10,
    SFGAO_CANDELETE = 0x20,
    SFGAO_LINK = 0x10000,
    SFGAO_READONLY = 0x40000,
    SFGAO_HIDDEN = 0x80000,
    SFGAO_STREAM = 0x400000,
    SFGAO_FILESYSANCESTOR = 0x10000000,
    SFGAO_FOLDER = 0x20000000,
    SFGAO_FILESYSTEM = 0x40000000,
    SFGAO_HASSUBFOLDER = 0x80000000,
};

enum : std::uint32_t
{
    SHGDN_NORMAL = 0,
    SHGDN_INFOLDER = 0x1,
    SHGDN_FOREDITING = 0x1000,
    SHGDN_FORADDRESSBAR = 0x4000,
    SHGDN_FORPARSING = 0x8000,
};

enum : int
{
    CSIDL_DESKTOP = 0x00,
    CSIDL_PERSONAL = 0x05,
    CSIDL_DRIVES = 0x11,
    CSIDL_NETWORK = 0x12,
    CSIDL_PROFILE = 0x28,
};

enum : std::uint32_t
{
    SHCONTF_FOLDERS = 0x20,
    SHCONTF_NONFOLDERS = 0x40,
    SHCONTF_INCLUDEHIDDEN = 0x80,
};

/// A packed list with its terminator.
using IdList = std::vector<std::uint8_t>;

/// Bytes of a packed list including the terminator; 0 for null.
std::size_t idListSize(const std::uint8_t* list);

/// A bound folder of the namespace (IShellFolder). Relative ids may hold several ids.
class Folder
{
public:
    explicit Folder(IdList absolute);

    /// The one desktop object: every call returns the same pointer.
    static std::shared_ptr<Folder> desktop();

    const IdList& idList() const
    {
        return m_absolute;
    }
    bool isDesktop() const;

    /// Parses a name of a child (its display name or its in-folder parsing name, or a relative
    /// path in a file-system folder); the desktop also parses absolute parsing names.
    HResult parseDisplayName(const std::string& name, IdList& relative) const;
    HResult bindToObject(const std::uint8_t* relative, std::shared_ptr<Folder>& out) const;
    HResult getDisplayNameOf(const std::uint8_t* relative, std::uint32_t flags, std::string& out) const;
    /// mask keeps the asked bits the item has.
    HResult getAttributesOf(const std::uint8_t* relative, std::uint32_t& mask) const;
    /// Canonical order: two routes to one file-system object compare equal.
    int compareIds(const std::uint8_t* a, const std::uint8_t* b) const;
    /// Children sorted by name; hidden ones only with SHCONTF_INCLUDEHIDDEN.
    HResult enumObjects(std::uint32_t flags, std::vector<IdList>& children) const;

private:
    IdList m_absolute;
};

/// folder binds the parent of the last id; last points into absolute. The desktop's parent is
/// the desktop, with last the (empty) list itself.
HResult bindToParent(const std::uint8_t* absolute, std::shared_ptr<Folder>& folder, const std::uint8_t*& last);
HResult specialFolderLocation(int csidl, IdList& out);
/// The file-system path of a location; false for virtual ones.
bool pathFromIdList(const std::uint8_t* absolute, std::string& path);
/// The Documents folder's path (CSIDL_PERSONAL).
std::string documentsPath();
/// The content type's description ("Folder", "Plain text document").
std::string typeName(const std::uint8_t* absolute);
/// Icon theme names, most specific first; empty for an unknown location.
std::vector<std::string> iconNames(const std::uint8_t* absolute);

} // namespace orvo::platform::shell
