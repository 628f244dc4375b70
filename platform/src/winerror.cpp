#include "orvo/platform/winerror.h"

#include <cerrno>

namespace orvo::platform {

namespace {

const char* knownText(std::uint32_t code)
{
    switch (code) {
    case 0: return "The operation completed successfully.";
    case 1: return "Incorrect function.";
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 4: return "The system cannot open the file.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 13: return "The data is invalid.";
    case 17: return "The system cannot move the file to a different disk drive.";
    case 18: return "There are no more files.";
    case 19: return "The media is write protected.";
    case 32: return "The process cannot access the file because it is being used by another process.";
    case 38: return "Reached the end of the file.";
    case 50: return "The request is not supported.";
    case 53: return "The network path was not found.";
    case 80: return "The file exists.";
    case 87: return "The parameter is incorrect.";
    case 112: return "There is not enough space on the disk.";
    case 123: return "The filename, directory name, or volume label syntax is incorrect.";
    case 145: return "The directory is not empty.";
    case 170: return "The requested resource is in use.";
    case 183: return "Cannot create a file when that file already exists.";
    case 206: return "The filename or extension is too long.";
    case 234: return "More data is available.";
    case 259: return "No more data is available.";
    case 267: return "The directory name is invalid.";
    case 1009: return "The configuration registry database is corrupt.";
    case 1010: return "The configuration registry key is invalid.";
    case 1012: return "The configuration registry key could not be read.";
    case 1013: return "The configuration registry key could not be written.";
    case 1117: return "The request could not be performed because of an I/O device error.";
    case 1235: return "The request was aborted.";
    case 29: return "The system cannot write to the specified device.";
    case 122: return "The data area passed to a system call is too small.";
    case 574: return "An unhandled exception occurred.";
    case 1168: return "Element not found.";
    case 1790: return "The network logon failed.";
    case 12002: return "The operation timed out";
    case 12004: return "An internal error occurred in the HTTP services";
    case 12005: return "The URL is invalid";
    case 12006: return "The URL does not use a recognized protocol";
    case 12007: return "The server name or address could not be resolved";
    case 12017: return "The operation has been canceled";
    case 12018: return "The type of handle supplied is incorrect for this operation";
    case 12019: return "The operation cannot be carried out because the handle supplied is not in the correct state";
    case 12029: return "A connection with the server could not be established";
    case 12030: return "The connection with the server was terminated abnormally";
    case 12032: return "The request must be sent again";
    case 12150: return "The requested header could not be located";
    case 12152: return "The server returned an invalid or unrecognized response";
    case 12153: return "The supplied header is invalid";
    case 12154: return "The request made to query the headers is invalid";
    case 12155: return "The header could not be added because it already exists";
    case 12156: return "The redirection failed because either the scheme changed or all attempts made to redirect failed";
    case 12175: return "A security error occurred";
    default: return nullptr;
    }
}

} // namespace

std::string systemErrorText(std::uint32_t code)
{
    const char* text = knownText(code);
    return text ? std::string(text) + "\r\n" : std::string();
}

std::uint32_t winErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ECANCELED: return ERROR_REQUEST_ABORTED;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_IO_DEVICE;
    }
}

} // namespace orvo::platform
