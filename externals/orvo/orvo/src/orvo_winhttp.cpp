#include "orvo/orvo_winhttp.h"

#include <cstdlib>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_httpform.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/winerror.h"
#include "orvo/platform/winhttp.h"

namespace orvo::winhttp {

namespace {

platform::WinHttp& service()
{
    return platform::WinHttp::instance();
}

void logCode(const String& text, std::uint32_t code)
{
    logging::logError(text + String(std::to_wstring(code)));
}

} // namespace

// ---- handles ----------------------------------------------------------------------------------

HandleBase& HandleBase::operator=(HandleBase&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

HandleBase::~HandleBase()
{
    close();
}

void HandleBase::close()
{
    if (void* h = std::exchange(m_handle, nullptr))
        service().closeHandle(h);
}

Session::Session()
{
    // The automatic proxy of newer systems; here: the environment's proxy settings.
    m_handle = service().open(L"ORVOFerryman/1.1", platform::winhttp::ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr,
                              platform::winhttp::FLAG_ASYNC);
    if (!m_handle)
        throw WinApiException(translate(String("Could not create WinHTTP session")), platform::lastError());
}

Connection::Connection(const Session& session, const std::wstring& host, std::uint16_t port)
{
    m_handle = service().connect(session.handle(), host, port);
    if (!m_handle)
        throw WinApiException(translate(String("Could not open WinHTTP connection on %0:%1")).arg(host).arg(port),
                              platform::lastError());
}

Url::Url(const String& text) : address(text.ToStdWstring())
{
    platform::WinHttpUrl parts;
    if (!platform::WinHttp::crackUrl(address, parts))
        throw WinApiException(translate(String("URL parse error")), platform::lastError());
    scheme = parts.scheme;
    host = parts.host;
    port = parts.port;
    path = parts.path;
    extraInfo = parts.extraInfo;
}

std::wstring Url::objectName() const
{
    const auto fragment = extraInfo.find(L'#');
    return path + extraInfo.substr(0, fragment);
}

// ---- request ----------------------------------------------------------------------------------

Request::Request() = default;

Request::~Request()
{
    detach();
}

void Request::detach()
{
    m_alive = 0;
    if (m_handle) {
        // No callback reaches the request once the close returns, not even the cancellation.
        service().setStatusCallback(m_handle, nullptr, 0);
        close();
    }
}

Error Request::connect(const Url& url)
{
    try {
        if (!m_session)
            m_session = std::make_unique<Session>();
        m_connection = Connection(*m_session, url.host, url.port);
        return {};
    } catch (const WinApiException& e) {
        return {e.code(), 0};
    } catch (...) {
        return {kUnhandledException, 0};
    }
}

Error Request::open(const wchar_t* verb, const Url& url, const RequestOptions& options)
{
    try {
        std::vector<const wchar_t*> accept;
        for (const auto& type : options.acceptTypes)
            accept.push_back(type.c_str());
        accept.push_back(nullptr);
        m_buffer.assign(options.bufferSize, 0);
        m_headers = options.headers;
        std::uint32_t flags = options.flags;
        if (url.isSecure())
            flags |= platform::winhttp::FLAG_SECURE;
        if (m_handle) {
            service().setStatusCallback(m_handle, nullptr, 0);
            close();
        }
        void* h = service().openRequest(m_connection.handle(), verb, url.objectName(),
                                        options.version.empty() ? nullptr : options.version.c_str(),
                                        options.referrer.empty() ? nullptr : options.referrer.c_str(),
                                        options.acceptTypes.empty() ? nullptr : accept.data(), flags);
        if (!h) {
            const auto code = platform::lastError();
            logCode(L"WinHttpOpenRequest:", code);
            return {code, 0};
        }
        m_handle = h;
        if (service().setStatusCallback(h, &Request::staticCallback, platform::winhttp::CALLBACK_FLAG_ALL_NOTIFICATIONS) ==
            reinterpret_cast<platform::WinHttpStatusCallback>(-1))
            logCode(L"WinHttpSetStatusCallback:", platform::lastError());
        return {};
    } catch (const WinApiException& e) {
        return {e.code(), 0};
    } catch (...) {
        return {kUnhandledException, 0};
    }
}

Error Request::openGet(const Url& url, const RequestOptions& options)
{
    if (const Error e = connect(url); e.code)
        return e;
    return open(L"GET", url, options);
}

Error Request::openPost(const Url& url, const RequestOptions& options, const HttpForm& form)
{
    if (const Error e = connect(url); e.code)
        return e;
    const Error opened = open(L"POST", url, options);
    if (opened.code)
        return opened;
    const std::wstring header = L"Content-Type: " + form.contentType();
    if (!service().addRequestHeaders(m_handle, header, platform::winhttp::ADDREQ_FLAG_COALESCE_WITH_SEMICOLON))
        logCode(L"WinHttpAddRequestHeaders(\"" + header + L"\"): ", platform::lastError());
    try {
        TDynamicMemStream body;
        form.write(body);
        m_body = body.buffer();
    } catch (const WinApiException& e) {
        return {e.code(), 0};
    } catch (const EStreamError& e) {
        return {e.code() ? std::uint32_t(e.code()) : std::uint32_t(kWriteFault), 0};
    } catch (...) {
        return {kUnhandledException, 0};
    }
    return opened;
}

Error Request::start()
{
    if (!m_handle)
        throw Exception(String("winhttp Request::start: invalid handle"));
    m_totalLength = m_body.size();
    const auto total = narrow_cast<std::uint32_t>(m_totalLength);
    {
        CriticalSection::Scope lock(m_lock);
        m_finished = false;
        m_result = Error();
        m_statusCode = 0;
        m_contentLength = 0;
        m_bytesReceived = 0;
    }
    if (!service().sendRequest(m_handle, m_headers, m_body.empty() ? nullptr : m_body.data(), total, total,
                               reinterpret_cast<std::uintptr_t>(this)))
        return {platform::lastError(), 0};
    return {};
}

Result<std::uint32_t> Request::queryHeaderU32(std::uint32_t infoLevel)
{
    std::uint32_t value = 0;
    std::uint32_t size = sizeof value;
    if (!service().queryHeaders(m_handle, infoLevel | platform::winhttp::QUERY_FLAG_NUMBER, nullptr, &value, &size,
                                nullptr)) {
        const auto code = platform::lastError();
        if (code != kHeaderNotFound)
            logCode(L"queryHeaderU32:WinHttpQueryHeaders(" + String(std::to_wstring(infoLevel)) + L"): ", code);
        return Error{code, 0};
    }
    return value;
}

Result<std::wstring> Request::queryHeader(std::uint32_t infoLevel)
{
    std::uint32_t size = 0;
    if (service().queryHeaders(m_handle, infoLevel, nullptr, nullptr, &size, nullptr))
        return std::wstring();
    if (const auto code = platform::lastError(); code != platform::ERROR_INSUFFICIENT_BUFFER)
        return Error{code, 0};
    std::wstring text((size + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
    size = std::uint32_t(text.size() * sizeof(wchar_t));
    if (!service().queryHeaders(m_handle, infoLevel, nullptr, text.data(), &size, nullptr)) {
        const auto code = platform::lastError();
        logCode(L"WinHttpQueryHeaders: ", code);
        return Error{code, 0};
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

Result<std::uint64_t> Request::contentLength()
{
    const auto text = queryHeader(platform::winhttp::QUERY_CONTENT_LENGTH);
    if (!text.hasValue())
        return text.error();
    const std::wstring& digits = text.value();
    std::uint64_t value = 0;
    bool ok = !digits.empty();
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9' || value > (~std::uint64_t(0) - 9) / 10) {
            ok = false;
            break;
        }
        value = value * 10 + std::uint64_t(c - L'0');
    }
    if (!ok)
        return Error{platform::ERROR_INVALID_DATA, 0};
    return value;
}

RequestProgress Request::progress() const
{
    CriticalSection::Scope lock(m_lock);
    return {m_bytesReceived, m_contentLength, m_finished};
}

std::uint32_t Request::statusCode() const
{
    CriticalSection::Scope lock(m_lock);
    return m_statusCode;
}

bool Request::isFinished() const
{
    CriticalSection::Scope lock(m_lock);
    return m_finished;
}

Error Request::result() const
{
    CriticalSection::Scope lock(m_lock);
    return m_result;
}

void Request::staticCallback(void*, std::uintptr_t context, std::uint32_t status, void* information,
                             std::uint32_t length)
{
    if (!context)
        return;
    auto* request = reinterpret_cast<Request*>(context);
    if (request->m_alive != kAlive) {
        logging::logError(L"winhttp::staticCallback called on expired object.  Call close before destroying.");
        return;
    }
    Error outcome;
    try {
        outcome = request->handleCallback(status, information, length);
    } catch (const std::runtime_error& e) {
        logging::logError(L"winhttp::staticCallback exception in callback: " + FromUtf8(e.what()));
        outcome = {kCallbackException, 0};
    } catch (...) {
        logging::logError(L"winhttp::staticCallback exception in callback");
        outcome = {kCallbackException, 0};
    }
    if (outcome.code == 0)
        return;
    try {
        request->complete(outcome);
    } catch (const std::runtime_error& e) {
        logging::logError(L"winhttp::staticCallback exception in completion handler: " + FromUtf8(e.what()));
    } catch (...) {
        logging::logError(L"winhttp::staticCallback exception in completion handler");
    }
}

Error Request::handleCallback(std::uint32_t status, void* information, std::uint32_t length)
{
    namespace w = platform::winhttp;
    switch (status) {
    case w::CALLBACK_STATUS_HEADERS_AVAILABLE: return onHeadersAvailable();
    case w::CALLBACK_STATUS_READ_COMPLETE: return onReadComplete(length);
    case w::CALLBACK_STATUS_WRITE_COMPLETE:
    case w::CALLBACK_STATUS_SENDREQUEST_COMPLETE: return onRequestSent();
    case w::CALLBACK_STATUS_REQUEST_ERROR: return onRequestError(information);
    default: return {};
    }
}

Error Request::onRequestSent()
{
    if (!service().receiveResponse(m_handle)) {
        const auto code = platform::lastError();
        logCode(L"WinHttpReceiveResponse: ", code);
        return {code, 0};
    }
    return {};
}

Error Request::onHeadersAvailable()
{
    const auto status = queryHeaderU32(platform::winhttp::QUERY_STATUS_CODE);
    const std::uint32_t code = status.hasValue() ? status.value() : 404;
    const auto length = contentLength();
    {
        CriticalSection::Scope lock(m_lock);
        m_statusCode = code;
        m_contentLength = length.hasValue() ? length.value() : 0;
    }
    if (code < 200 || code > 299)
        return {kInvalidHeader, code};
    if (length.hasValue() || length.error().code == kHeaderNotFound)
        return read();
    return {length.error().code, 0};
}

Error Request::read()
{
    if (!service().readData(m_handle, m_buffer.data(), std::uint32_t(m_buffer.size()))) {
        const auto code = platform::lastError();
        logCode(L"WinHttpReadData: ", code);
        return {code, 0};
    }
    return {};
}

Error Request::onReadComplete(std::uint32_t count)
{
    if (count == 0) {
        complete({});
        return {};
    }
    if (const Error e = onData(m_buffer.data(), count); e.code)
        return e;
    {
        CriticalSection::Scope lock(m_lock);
        m_bytesReceived += count;
    }
    return read();
}

Error Request::onRequestError(const void* asyncResult)
{
    if (!asyncResult)
        return {kInvalidParameter, 0};
    const auto* result = static_cast<const platform::WinHttpAsyncResult*>(asyncResult);
    if (result->error == kResendRequest)
        return start();
    return {result->error, 0};
}

Error Request::onData(const std::uint8_t* bytes, std::uint32_t count)
{
    if (!m_sink)
        return {};
    try {
        m_sink->write(bytes, count);
    } catch (...) {
        return {kWriteFault, 0};
    }
    return {};
}

void Request::complete(Error error)
{
    {
        CriticalSection::Scope lock(m_lock);
        if (m_finished)
            return;
        m_finished = true;
        m_result = error;
    }
    postSignal(completed, error, this);
}

} // namespace orvo::winhttp
