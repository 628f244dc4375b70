#pragma once
// Stands in for WinHTTP in asynchronous mode: session, connection and request handles, one
// status callback per request with WinHTTP's notification codes, header queries and reads into
// the caller's buffer, over libcurl's multi interface on one worker thread for the process
// (callbacks run there). Redirects are followed (at most 10, never from https to http); the
// time-outs default to WinHTTP's (connect 60 s, receive 30 s). Failures return false or null and
// set the thread's last error (winerror.h) to WinHTTP's codes.
// What differs: closing a request waits for a callback of it that runs on another thread and
// delivers nothing after it returns; an operation still pending is completed first, on the
// closing thread, with REQUEST_ERROR and ERROR_WINHTTP_OPERATION_CANCELLED. So the context may
// be freed as soon as the close returns, and HANDLE_CLOSING is never sent. Texts are wide;
// header bytes are read as ISO 8859-1.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvo::platform {

using HInternet = void*;

using WinHttpStatusCallback = void (*)(HInternet handle, std::uintptr_t context, std::uint32_t status,
                                       void* information, std::uint32_t informationLength);

namespace winhttp {
inline constexpr std::uint32_t ACCESS_TYPE_DEFAULT_PROXY = 0;
inline constexpr std::uint32_t ACCESS_TYPE_NO_PROXY = 1;
inline constexpr std::uint32_t ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr std::uint32_t ACCESS_TYPE_AUTOMATIC_PROXY = 4;

inline constexpr std::uint32_t FLAG_ASYNC = 0x10000000;
inline constexpr std::uint32_t FLAG_SECURE = 0x00800000;

inline constexpr std::uint32_t CALLBACK_STATUS_SENDING_REQUEST = 0x00000010;
inline constexpr std::uint32_t CALLBACK_STATUS_HEADERS_AVAILABLE = 0x00020000;
inline constexpr std::uint32_t CALLBACK_STATUS_READ_COMPLETE = 0x00080000;
inline constexpr std::uint32_t CALLBACK_STATUS_WRITE_COMPLETE = 0x00100000;
inline constexpr std::uint32_t CALLBACK_STATUS_REQUEST_ERROR = 0x00200000;
inline constexpr std::uint32_t CALLBACK_STATUS_SENDREQUEST_COMPLETE = 0x00400000;
inline constexpr std::uint32_t CALLBACK_FLAG_ALL_NOTIFICATIONS = 0xFFFFFFFF;

/// The operation a REQUEST_ERROR reports on (WINHTTP_ASYNC_RESULT::dwResult).
inline constexpr std::uintptr_t API_RECEIVE_RESPONSE = 1;
inline constexpr std::uintptr_t API_QUERY_DATA_AVAILABLE = 2;
inline constexpr std::uintptr_t API_READ_DATA = 3;
inline constexpr std::uintptr_t API_WRITE_DATA = 4;
inline constexpr std::uintptr_t API_SEND_REQUEST = 5;

inline constexpr std::uint32_t QUERY_CONTENT_TYPE = 1;
inline constexpr std::uint32_t QUERY_CONTENT_LENGTH = 5;
inline constexpr std::uint32_t QUERY_DATE = 9;
inline constexpr std::uint32_t QUERY_VERSION = 18;
inline constexpr std::uint32_t QUERY_STATUS_CODE = 19;
inline constexpr std::uint32_t QUERY_STATUS_TEXT = 20;
inline constexpr std::uint32_t QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr std::uint32_t QUERY_CONTENT_ENCODING = 29;
inline constexpr std::uint32_t QUERY_LOCATION = 33;
inline constexpr std::uint32_t QUERY_SERVER = 37;
inline constexpr std::uint32_t QUERY_TRANSFER_ENCODING = 63;
inline constexpr std::uint32_t QUERY_CUSTOM = 65535;
inline constexpr std::uint32_t QUERY_FLAG_NUMBER = 0x20000000;
inline constexpr std::uint32_t QUERY_FLAG_REQUEST_HEADERS = 0x80000000;

inline constexpr std::uint32_t ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
inline constexpr std::uint32_t ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr std::uint32_t ADDREQ_FLAG_COALESCE_WITH_COMMA = 0x40000000;
inline constexpr std::uint32_t ADDREQ_FLAG_COALESCE_WITH_SEMICOLON = 0x01000000;
inline constexpr std::uint32_t ADDREQ_FLAG_REPLACE = 0x80000000;

inline constexpr int SCHEME_HTTP = 1;
inline constexpr int SCHEME_HTTPS = 2;
} // namespace winhttp

/// WINHTTP_ASYNC_RESULT: the information of a REQUEST_ERROR notification.
struct WinHttpAsyncResult
{
    std::uintptr_t result = 0; ///< winhttp::API_*
    std::uint32_t error = 0;
};

/// What WinHttpCrackUrl returns for an address; texts are not decoded.
struct WinHttpUrl
{
    int scheme = 0; ///< winhttp::SCHEME_HTTP or SCHEME_HTTPS
    std::wstring schemeName;
    std::wstring userName;
    std::wstring password;
    std::wstring host; ///< an IPv6 address without its brackets
    std::uint16_t port = 0; ///< the one written in the address, else the scheme's
    std::wstring path; ///< from the first '/' up to '?' or '#'; may be empty
    std::wstring extraInfo; ///< from the first '?' or '#' to the end
};

class WinHttp
{
public:
    /// The process's service; its worker thread starts with it.
    static WinHttp& instance();

    WinHttp();
    /// Stops the worker; transfers still open are dropped without notifications.
    ~WinHttp();
    WinHttp(const WinHttp&) = delete;
    WinHttp& operator=(const WinHttp&) = delete;

    /// WinHttpOpen. Proxies: the environment's for the default and automatic types, none for
    /// ACCESS_TYPE_NO_PROXY, the named one (with its bypass list) for ACCESS_TYPE_NAMED_PROXY.
    HInternet open(const std::wstring& agent, std::uint32_t accessType, const wchar_t* proxy,
                   const wchar_t* proxyBypass, std::uint32_t flags);
    /// WinHttpConnect: nothing is contacted yet.
    HInternet connect(HInternet session, const std::wstring& host, std::uint16_t port);
    /// WinHttpOpenRequest. objectName may carry a query; an empty one is "/". version null or
    /// empty is HTTP/1.1; acceptTypes is a null-terminated list or null.
    HInternet openRequest(HInternet connection, const std::wstring& verb, const std::wstring& objectName,
                          const wchar_t* version, const wchar_t* referrer, const wchar_t* const* acceptTypes,
                          std::uint32_t flags);
    /// WinHttpSetStatusCallback: the previous callback, or the invalid callback value
    /// (reinterpret_cast<WinHttpStatusCallback>(-1)) on failure.
    WinHttpStatusCallback setStatusCallback(HInternet request, WinHttpStatusCallback callback,
                                            std::uint32_t notificationFlags);
    /// WinHttpSetTimeouts in milliseconds (0 = none) on a session (for its later requests) or a
    /// request not yet sent. The resolve time-out is part of the connect time-out here.
    bool setTimeouts(HInternet handle, int resolveMs, int connectMs, int sendMs, int receiveMs);
    /// WinHttpAddRequestHeaders: "Name: value" lines separated by CR LF.
    bool addRequestHeaders(HInternet request, const std::wstring& headers, std::uint32_t modifiers);
    /// WinHttpSendRequest. The whole body is given here (totalLength must equal optionalLength).
    bool sendRequest(HInternet request, const std::wstring& headers, const void* optional,
                     std::uint32_t optionalLength, std::uint32_t totalLength, std::uintptr_t context);
    bool receiveResponse(HInternet request);
    /// WinHttpQueryHeaders into a wide buffer; lengths are in bytes. index may be null.
    bool queryHeaders(HInternet request, std::uint32_t infoLevel, const wchar_t* name, void* buffer,
                      std::uint32_t* bufferLength, std::uint32_t* index);
    /// WinHttpReadData: READ_COMPLETE gives the count (0 at the end of the body).
    bool readData(HInternet request, void* buffer, std::uint32_t toRead);
    bool closeHandle(HInternet handle);

    /// WinHttpCrackUrl for http and https addresses.
    static bool crackUrl(const std::wstring& url, WinHttpUrl& out);

    /// The certificates (PEM) that TLS servers must chain to; empty: the system's store.
    void setTrustedRoots(const std::string& pem);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvo::platform
