#pragma once
// Windows error codes, their system texts and the thread's last error, for the stand-ins that
// report failures the way the Windows calls did. Numbers and texts are those callers test for.

#include <cstdint>
#include <string>

namespace orvo::platform {

enum WinError : std::uint32_t
{
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_DATA = 13,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_PROTECT = 19,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_HANDLE_EOF = 38,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_BAD_NETPATH = 53,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_DISK_FULL = 112,
    ERROR_INVALID_NAME = 123,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_BUSY = 170,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_DIRECTORY = 267,
    ERROR_BADDB = 1009,
    ERROR_BADKEY = 1010,
    ERROR_CANTREAD = 1012,
    ERROR_CANTWRITE = 1013,
    ERROR_IO_DEVICE = 1117,
    ERROR_REQUEST_ABORTED = 1235,
    ERROR_WRITE_FAULT = 29,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_UNHANDLED_EXCEPTION = 574,
    ERROR_NOT_FOUND = 1168,
    ERROR_TRUST_FAILURE = 1790,
    // The HTTP service's own codes.
    ERROR_WINHTTP_TIMEOUT = 12002,
    ERROR_WINHTTP_INTERNAL_ERROR = 12004,
    ERROR_WINHTTP_INVALID_URL = 12005,
    ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006,
    ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007,
    ERROR_WINHTTP_OPERATION_CANCELLED = 12017,
    ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018,
    ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019,
    ERROR_WINHTTP_CANNOT_CONNECT = 12029,
    ERROR_WINHTTP_CONNECTION_ERROR = 12030,
    ERROR_WINHTTP_RESEND_REQUEST = 12032,
    ERROR_WINHTTP_HEADER_NOT_FOUND = 12150,
    ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152,
    ERROR_WINHTTP_INVALID_HEADER = 12153,
    ERROR_WINHTTP_INVALID_QUERY_REQUEST = 12154,
    ERROR_WINHTTP_HEADER_ALREADY_EXISTS = 12155,
    ERROR_WINHTTP_REDIRECT_FAILED = 12156,
    ERROR_WINHTTP_SECURE_FAILURE = 12175,
};

/// The system's text of a code with its line end ("...\r\n"), empty when it has none.
std::string systemErrorText(std::uint32_t code);

/// The Windows code that the file functions reported for an errno value.
std::uint32_t winErrorFromErrno(int err);

/// The calling thread's last error (defined with the file layer, which sets it too).
std::uint32_t lastError();
void setLastError(std::uint32_t code);

} // namespace orvo::platform
