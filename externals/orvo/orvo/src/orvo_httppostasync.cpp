#include "orvo/orvo_httppostasync.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_httpform.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_urlparts.h"

namespace orvo {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return std::string(text.substr(first, last - first + 1));
}

std::string readWholeFile(const String& path)
{
    std::ifstream in(ToUtf8(path), std::ios::binary);
    std::ostringstream s;
    if (in)
        s << in.rdbuf();
    return s.str();
}

// A host or path from a redirect goes into the request line: nothing that could end a line.
bool plainText(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    return !text.empty();
}

// "host", "host:port" or "[v6]:port" to what the resolver takes.
void splitHostPort(const std::string& hostPort, std::string& host, std::string& service)
{
    service = "http";
    if (!hostPort.empty() && hostPort[0] == '[') {
        const auto close = hostPort.find(']');
        host = hostPort.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':')
            service = hostPort.substr(close + 2);
        return;
    }
    const auto colon = hostPort.rfind(':');
    host = hostPort.substr(0, colon);
    if (colon != std::string::npos && colon + 1 < hostPort.size())
        service = hostPort.substr(colon + 1);
}

} // namespace

bool ParseHttpResponse(std::string_view data, HttpResponse& response)
{
    response.statusCode = 0;
    response.headers.clear();
    response.body.clear();
    const auto lineEnd = data.find("\r\n");
    bool ok = lineEnd != std::string_view::npos;
    if (ok) {
        const std::string_view line = data.substr(0, lineEnd);
        const auto space = line.find(' ');
        const std::string_view version = line.substr(0, space);
        std::size_t i = space == std::string_view::npos ? line.size() : space;
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::uint64_t code = 0;
        const std::size_t digits = i;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && code <= 0xFFFFFFFF)
            code = code * 10 + std::uint64_t(line[i++] - '0');
        ok = version.substr(0, 5) == "HTTP/" && i > digits && code <= 0xFFFFFFFF;
        if (ok)
            response.statusCode = std::uint32_t(code);
    }
    if (!ok) {
        response.error = translate(String("Invalid response (not HTTP)"));
        return false;
    }
    const auto headStart = lineEnd + 2;
    auto headEnd = data.find("\r\n\r\n", lineEnd);
    std::string_view head = headEnd == std::string_view::npos ? data.substr(headStart) : data.substr(headStart, headEnd + 2 - headStart);
    while (!head.empty()) {
        const auto nl = head.find('\n');
        const std::string_view raw = head.substr(0, nl);
        head = nl == std::string_view::npos ? std::string_view() : head.substr(nl + 1);
        if (raw == "\r")
            break;
        const std::string line = trimmed(raw);
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            if (!line.empty())
                response.headers.emplace(ToLowerCopy(line), std::string());
            continue;
        }
        response.headers.emplace(ToLowerCopy(line.substr(0, colon)), trimmed(std::string_view(line).substr(colon + 1)));
    }
    if (headEnd != std::string_view::npos)
        response.body = FromUtf8(std::string(data.substr(headEnd + 4)));
    return true;
}

struct HttpPostAsync::Link
{
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    tcp::resolver resolver{io};
    std::unique_ptr<tcp::socket> socket;
    std::string buffer;

    void freshGuard()
    {
        guard.reset();
        if (io.stopped())
            io.restart();
        guard.emplace(asio::make_work_guard(io));
    }
    /// What is under way completes with operation_aborted.
    void cancel()
    {
        boost::system::error_code ignored;
        resolver.cancel();
        if (socket && socket->is_open())
            socket->cancel(ignored);
    }
    void closeSocket()
    {
        boost::system::error_code ignored;
        resolver.cancel();
        if (socket && socket->is_open())
            socket->close(ignored);
    }
};

HttpPostAsync::HttpPostAsync() : m_link(std::make_unique<Link>())
{
}

HttpPostAsync::~HttpPostAsync()
{
    stop();
}

void HttpPostAsync::begin(const std::string& host, const std::string& path, const std::vector<FileField>& files,
                          const std::vector<TextField>& fields, const std::string& service)
{
    if (isRunning())
        throw Exception(String("HttpPostAsync::begin called whilst thread running."));
    join();
    m_succeeded = false;
    m_response = HttpResponse();
    m_bytesSent = 0;
    m_requestSize = 0;
    m_writeDone = 0;
    m_host = host;
    m_path = path;
    m_files = files;
    m_fields = fields;
    m_service = service;
    start();
}

String HttpPostAsync::fieldValue(const std::string& name) const
{
    for (const TextField& f : m_fields)
        if (f.name == name)
            return f.value;
    return String();
}

void HttpPostAsync::requestStop()
{
    // Runs on the worker: the socket and the resolver are its own.
    Link* link = m_link.get();
    asio::post(link->io, [link] {
        link->cancel();
        link->guard.reset();
    });
}

std::string HttpPostAsync::buildRequest() const
{
    std::string body;
    std::string type;
    if (m_files.empty()) {
        type = "application/x-www-form-urlencoded";
        for (const TextField& f : m_fields) {
            if (!body.empty())
                body += '&';
            body += UrlEncode(f.name) + '=' + UrlEncode(ToUtf8(f.value));
        }
    } else {
        type = std::string("multipart/form-data; boundary=") + kBoundary;
        bool first = true;
        for (const FileField& f : m_files) {
            if (!first)
                body += "\r\n";
            first = false;
            body += std::string("--") + kBoundary + "\r\n";
            body += "Content-disposition: form-data; name=\"" + detail::QuotedPartName(f.name) + "\"; filename=\"" +
                    detail::QuotedPartName(ToUtf8(GetFileName(f.path))) + "\"\r\n";
            body += "Content-Type: application/octet-stream\r\n\r\n";
            body += readWholeFile(f.path);
        }
        for (const TextField& f : m_fields) {
            body += std::string("\r\n--") + kBoundary + "\r\n";
            body += "Content-disposition: form-data; name=\"" + detail::QuotedPartName(f.name) + "\"\r\n";
            body += "Content-Type: text/plain; charset=UTF-8\r\n\r\n";
            body += ToUtf8(f.value);
        }
        body += std::string("\r\n--") + kBoundary + "--\r\n";
    }
    std::string request = "POST " + m_response.path + " HTTP/1.1\r\n";
    request += "Host: " + m_response.host + "\r\n";
    request += "Origin: http://" + m_response.host + "\r\n";
    request += "Cache-Control: max-age=0\r\n";
    request += "Accept: */*\r\n";
    request += "Connection: close\r\n";
    request += "Cookie: \r\n";
    request += "User-Agent: ORVOFerryman/1.0\r\n";
    request += "Content-Type: " + type + "\r\n";
    request += "Content-length: " + std::to_string(body.size()) + "\r\n\r\n";
    return request + body;
}

namespace {

// Runs the worker's handlers until done() holds. When the thread is asked to stop first, what it
// waits for is cancelled and its handler still runs here (it refers to the caller's locals);
// false then.
template <class Done>
bool waitFor(asio::io_context& io, const std::function<bool()>& running, const std::function<void()>& cancel,
             Done done)
{
    bool stopped = false;
    while (!done()) {
        // Again before every step: a composed write may start its next part after a cancel.
        if (stopped || !running()) {
            stopped = true;
            cancel();
        }
        if (io.stopped())
            io.restart();
        io.run_one();
    }
    return !stopped;
}

} // namespace

bool HttpPostAsync::connectTo(const std::string& host, const std::string& service)
{
    m_state = Connecting;
    Link& link = *m_link;
    link.socket = std::make_unique<tcp::socket>(link.io);
    const std::function<bool()> running = [this] { return isRunning(); };
    const std::function<void()> cancel = [&link] { link.cancel(); };

    bool resolved = false;
    boost::system::error_code resolveError;
    tcp::resolver::results_type endpoints;
    link.resolver.async_resolve(host, service, tcp::resolver::address_configured,
                                [&](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                                    resolveError = ec;
                                    endpoints = std::move(results);
                                    resolved = true;
                                });
    if (!waitFor(link.io, running, cancel, [&] { return resolved; }))
        return false;
    if (resolveError)
        throw boost::system::system_error(resolveError, "resolve");
    for (const auto& entry : endpoints) {
        if (!isRunning())
            return false;
        boost::system::error_code ec;
        if (link.socket->is_open())
            link.socket->close(ec);
        link.socket->open(entry.endpoint().protocol(), ec);
        if (ec)
            continue;
        bool connected = false;
        link.socket->async_connect(entry.endpoint(), [&](const boost::system::error_code& e) {
            ec = e;
            connected = true;
        });
        if (!waitFor(link.io, running, cancel, [&] { return connected; }))
            return false;
        if (!ec)
            return true;
    }
    m_response.error = translate(String("Failed to connect to server"));
    return false;
}

void HttpPostAsync::send(const std::string& request)
{
    Link& link = *m_link;
    link.buffer = request;
    m_requestSize = static_cast<std::uint32_t>(link.buffer.size());
    m_state = Sending;
    asio::async_write(*link.socket, asio::buffer(link.buffer),
                      [this](const boost::system::error_code& ec, std::size_t written) {
                          if (ec) {
                              m_state = SendFailed;
                              m_succeeded = false;
                              m_response.error = translate(String("Error transmitting data: %0")).arg(ec.value());
                          } else {
                              m_state = Sent;
                              m_succeeded = true;
                          }
                          m_bytesSent = static_cast<std::uint32_t>(written);
                          m_writeDone = 1;
                      });
    waitFor(link.io, [this] { return isRunning(); }, [&link] { link.cancel(); },
            [this] { return m_writeDone.load() != 0; });
}

void HttpPostAsync::readResponse()
{
    m_state = Reading;
    Link& link = *m_link;
    std::string data;
    char chunk[16384];
    boost::system::error_code end;
    for (;;) {
        bool done = false;
        std::size_t got = 0;
        link.socket->async_read_some(asio::buffer(chunk), [&](const boost::system::error_code& ec, std::size_t n) {
            end = ec;
            got = n;
            done = true;
        });
        if (!waitFor(link.io, [this] { return isRunning(); }, [&link] { link.cancel(); }, [&] { return done; })) {
            end = asio::error::operation_aborted;
            break;
        }
        data.append(chunk, got);
        if (end)
            break;
        if (data.size() > kMaxResponse) {
            end = asio::error::message_size;
            break;
        }
    }
    const bool http = ParseHttpResponse(data, m_response);
    if (end != asio::error::eof) {
        m_response.body.clear();
        m_response.error = translate(String("Response error before EOF: %0")).arg(end.value());
        m_succeeded = false;
        return;
    }
    if (!http) {
        m_succeeded = false;
        return;
    }
    m_succeeded = m_response.statusCode >= 200 && m_response.statusCode <= 299;
    if (!m_succeeded)
        m_response.error = translate(String("Response returned with status code: %0")).arg(m_response.statusCode);
}

void HttpPostAsync::run()
{
    setThreadName(L"HttpPostAsync");
    Link& link = *m_link;
    m_response.host = m_host;
    m_response.path = m_path;
    m_response.redirectCount = 0;
    // A stop request posted after the last run ended must not reach this one.
    link.guard.reset();
    link.io.restart();
    link.io.poll();
    link.freshGuard();
    std::string connectHost = m_host;
    std::string connectService = m_service;
    try {
        for (;;) {
            m_state = Idle;
            m_writeDone = 0;
            m_response.statusCode = 0;
            const std::string request = buildRequest();
            if (!connectTo(connectHost, connectService)) {
                m_succeeded = false;
                break;
            }
            send(request);
            if (!m_succeeded || !isRunning())
                break;
            readResponse();
            link.closeSocket();
            const std::uint32_t status = m_response.statusCode;
            if (!isRunning() || status < 300 || status > 399 || !followRedirects)
                break;
            if (++m_response.redirectCount > 99) {
                m_response.error = translate(String("Redirect loop detected"));
                m_response.statusCode = 0;
                break;
            }
            const auto location = m_response.headers.find("location");
            if (location == m_response.headers.end()) {
                m_response.error = translate(String("Response did not specify a redirect location"));
                m_response.statusCode = 0;
                break;
            }
            const UrlParts parts(location->second);
            if (!plainText(parts.host) || !plainText(parts.path)) {
                m_response.error = translate(String("Response did not specify a valid location"));
                break;
            }
            m_response.host = parts.host;
            m_response.path = parts.path;
            // The next request goes to the host the location names.
            splitHostPort(parts.host, connectHost, connectService);
        }
    } catch (const std::exception& e) {
        m_response.error = FromUtf8(e.what());
        m_succeeded = false;
    }
    link.closeSocket();
    link.freshGuard();
    m_response.requestSize = m_requestSize;
    m_response.bytesSent = m_bytesSent;
    m_state = Finished;
    postSignal(finished, m_response);
}

} // namespace orvo
