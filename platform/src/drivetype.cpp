#include "orvo/platform/drivetype.h"

#include <sys/vfs.h>

namespace orvo::platform {

namespace {
DriveKind kindOf(unsigned long type)
{
    switch (type) {
    case 0x6969:       // NFS
    case 0x517B:       // SMB
    case 0xFF534D42:   // CIFS
    case 0xFE534D42:   // SMB2
    case 0x73757245:   // CODA
    case 0x5346414F:   // AFS
    case 0x01021997:   // 9P
    case 0x6B414653:   // kAFS
        return DriveKind::Remote;
    case 0x9660:       // ISO 9660
    case 0x15013346:   // UDF
        return DriveKind::CdRom;
    case 0x01021994:   // tmpfs
    case 0x858458F6:   // ramfs
        return DriveKind::RamDisk;
    case 0x4D44:       // FAT, mostly removable media
    case 0x2011BAB0:   // exFAT
        return DriveKind::Removable;
    default:
        return DriveKind::Fixed;
    }
}
} // namespace

DriveKind driveTypeOf(const std::string& utf8Path)
{
    std::string p = utf8Path.empty() ? std::string(".") : utf8Path;
    for (;;) {
        struct statfs fs{};
        if (statfs(p.c_str(), &fs) == 0)
            return kindOf(static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul);
        if (p == "/" || p == ".")
            return DriveKind::NoRootDir;
        const auto slash = p.find_last_of('/');
        if (slash == std::string::npos)
            p = ".";
        else if (slash == 0)
            p = "/";
        else
            p.resize(slash);
    }
}

} // namespace orvo::platform
