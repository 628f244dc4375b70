#pragma once
// Stands in for GetDriveType: the kind of file system that holds a path, from statfs of the
// path or its nearest existing parent. Network file systems are remote, optical ones CD-ROM,
// tmpfs/ramfs RAM disks, a path with no existing parent has no root directory.

#include <string>

namespace orvo::platform {

enum class DriveKind {
    Unknown,
    NoRootDir,
    Removable,
    Fixed,
    Remote,
    CdRom,
    RamDisk,
};

DriveKind driveTypeOf(const std::string& utf8Path);

} // namespace orvo::platform
