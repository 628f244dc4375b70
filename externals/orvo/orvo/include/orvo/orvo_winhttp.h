#pragma once
// The class library's asynchronous HTTP client over the platform's HTTP service: a request is
// opened and started on the caller's thread, driven by the service's status callbacks on its
// worker thread, and reports its outcome once, on the GUI thread, through `completed`. The
// response body goes to a stream (a memory or a file download, orvo_winhttpdownload.h).
// Closing a request while it runs completes it with ERROR_WINHTTP_OPERATION_CANCELLED; nothing
// reaches it after the close, and destroying it drops a completion not yet delivered.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_noncopyable.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {
class HttpForm;
class TStream;
} // namespace orvo

namespace orvo::winhttp {

/// Owns one handle of the HTTP service (null when none); move-only; closing happens at
/// destruction.
class HandleBase : private NonCopyableDetail::MoveOnly
{
public:
    HandleBase() = default;
    explicit HandleBase(void* handle) : m_handle(handle) {}
    HandleBase(HandleBase&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    HandleBase& operator=(HandleBase&& other) noexcept;
    virtual ~HandleBase();

    void* handle() const
    {
        return m_handle;
    }
    /// Closes the handle now; nothing when there is none.
    void close();

protected:
    void* m_handle = nullptr;
};

/// User agent "ORVOFerryman/1.1"; throws WinApiException "Could not create WinHTTP session".
class Session : public HandleBase
{
public:
    Session();
};

class Connection : public HandleBase
{
public:
    Connection() = default;
    /// Throws WinApiException "Could not open WinHTTP connection on %0:%1".
    Connection(const Session& session, const std::wstring& host, std::uint16_t port);
};

/// A cracked address; throws WinApiException "URL parse error" for one that is not http or https.
struct Url
{
    explicit Url(const String& address);

    std::wstring address;
    int scheme = 0; ///< 1 http, 2 https
    std::wstring host;
    std::uint16_t port = 0; ///< written in the address, else the scheme's
    std::wstring path;
    std::wstring extraInfo; ///< query and fragment

    bool isSecure() const
    {
        return scheme == 2;
    }
    /// The path with the query; the fragment is never sent.
    std::wstring objectName() const;
};

struct Error
{
    std::uint32_t code = 0;
    /// The HTTP status when the failure is a status outside 200-299, else 0.
    std::uint32_t httpStatus = 0;

    bool operator==(const Error&) const = default;
};

template <class T>
class Result
{
public:
    Result(Error error) : m_error(error) {}
    Result(T value) : m_hasValue(true), m_value(std::move(value)) {}

    const Error& error() const
    {
        return m_error;
    }
    bool hasValue() const
    {
        return m_hasValue;
    }
    /// Throws std::logic_error "Result does not have a value." when there is none.
    const T& value() const
    {
        if (!m_hasValue)
            throw std::logic_error("Result does not have a value.");
        return m_value;
    }

private:
    Error m_error;
    bool m_hasValue = false;
    T m_value{};
};

struct RequestOptions
{
    std::wstring referrer;
    std::wstring version; ///< empty: HTTP/1.1
    std::vector<std::wstring> acceptTypes;
    std::wstring headers; ///< extra request headers, CR LF separated
    std::uint32_t flags = 0;
    std::uint32_t bufferSize = 16384;
};

struct RequestProgress
{
    std::uint64_t bytesReceived = 0;
    std::uint64_t contentLength = 0;
    bool finished = false;
};

/// Fixed codes used in place of a system code.
enum ClientErrorCode : std::uint32_t
{
    kWriteFault = 29,
    kInvalidParameter = 87,
    kUnhandledException = 574,
    kNotFound = 1168,
    kCallbackException = 14109,
    kHeaderNotFound = 12150,
    kInvalidHeader = 12153,
    kOperationCancelled = 12017,
    kResendRequest = 12032,
};

class Request : public HandleBase
{
public:
    Request();
    /// Drops a completion not yet delivered; the handle is closed without further callbacks.
    ~Request() override;

    /// A new connection to the address's host and port (the session is made on the first call).
    Error connect(const Url& url);
    Error openGet(const Url& url, const RequestOptions& options);
    /// The form's body and content type go with the request.
    Error openPost(const Url& url, const RequestOptions& options, const HttpForm& form);
    /// Throws Exception "winhttp Request::start: invalid handle" when not opened. After a
    /// successful start the request completes exactly once.
    Error start();

    Result<std::uint32_t> queryHeaderU32(std::uint32_t infoLevel);
    Result<std::wstring> queryHeader(std::uint32_t infoLevel);
    Result<std::uint64_t> contentLength();

    RequestProgress progress() const;
    std::uint32_t statusCode() const;
    bool isFinished() const;
    Error result() const;

    /// (error, request), on the GUI thread.
    Signal<Error, Request*> completed;

    static constexpr std::uint32_t kAlive = 0x1F2E3D4C;

protected:
    virtual Error handleCallback(std::uint32_t status, void* information, std::uint32_t length);
    virtual void complete(Error error);
    virtual Error onRequestSent();
    virtual Error onHeadersAvailable();
    virtual Error onReadComplete(std::uint32_t count);
    virtual Error onRequestError(const void* asyncResult);
    virtual Error onData(const std::uint8_t* bytes, std::uint32_t count);

    void setSink(TStream* sink)
    {
        m_sink = sink;
    }
    /// Ends every callback: derived classes call it first in their destructors, before their
    /// sink goes away.
    void detach();

private:
    static void staticCallback(void* handle, std::uintptr_t context, std::uint32_t status, void* information,
                               std::uint32_t length);
    Error open(const wchar_t* verb, const Url& url, const RequestOptions& options);
    Error read();

    volatile std::uint32_t m_alive = kAlive;
    mutable CriticalSection m_lock;
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint8_t> m_body;
    std::uint32_t m_statusCode = 0;     // (lock)
    std::uint64_t m_contentLength = 0;  // (lock)
    std::uint64_t m_bytesReceived = 0;  // (lock)
    std::uint64_t m_totalLength = 0;
    bool m_finished = false; // (lock)
    Error m_result;          // (lock)
    TStream* m_sink = nullptr;
    std::unique_ptr<Session> m_session;
    Connection m_connection;
    std::wstring m_headers;
};

} // namespace orvo::winhttp
