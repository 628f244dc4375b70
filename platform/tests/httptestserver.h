#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS (with the test PKI's server
// certificate). Each connection carries one request and runs the handler on a thread of its own;
// the handler answers through the connection and may stall in waitForRelease until the test
// releases it or the server stops. The connection is closed when the handler returns.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "testpki.h"

namespace orvo::test {

struct HttpTestRequest
{
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string raw; ///< the request as received, head and body

    /// The first header of that name (any case), or empty.
    std::string header(const std::string& name) const
    {
        for (const auto& [n, v] : headers)
            if (lower(n) == lower(name))
                return v;
        return {};
    }
    static std::string lower(std::string s)
    {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
};

class HttpTestServer;

class HttpTestConnection
{
public:
    HttpTestConnection(HttpTestServer& server, int fd, SSL* ssl) : m_server(server), m_fd(fd), m_ssl(ssl) {}

    bool write(std::string_view data)
    {
        while (!data.empty()) {
            const long n = m_ssl ? SSL_write(m_ssl, data.data(), int(std::min<std::size_t>(data.size(), 1 << 20)))
                                 : ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data.remove_prefix(std::size_t(n));
        }
        return true;
    }
    /// A whole response with Content-Length (unless headers name a length or chunking) and
    /// "Connection: close".
    bool respond(int status, const std::string& body, std::vector<std::pair<std::string, std::string>> headers = {})
    {
        bool length = false;
        for (const auto& [n, v] : headers)
            length = length || HttpTestRequest::lower(n) == "content-length" ||
                     HttpTestRequest::lower(n) == "transfer-encoding";
        if (!length)
            headers.emplace_back("Content-Length", std::to_string(body.size()));
        headers.emplace_back("Connection", "close");
        return write(head(status, headers) + body);
    }
    static std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers)
    {
        std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
        for (const auto& [n, v] : headers)
            out += n + ": " + v + "\r\n";
        return out + "\r\n";
    }
    static std::string reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }
    /// Blocks until the test calls release() or the server stops; true when released.
    bool waitForRelease();

private:
    HttpTestServer& m_server;
    int m_fd;
    SSL* m_ssl;
};

class HttpTestServer
{
public:
    using Handler = std::function<void(const HttpTestRequest&, HttpTestConnection&)>;

    explicit HttpTestServer(Handler handler, bool tls = false) : m_handler(std::move(handler))
    {
        ::signal(SIGPIPE, SIG_IGN);
        if (tls) {
            const TestPki& pki = TestPki::instance();
            m_ctx = SSL_CTX_new(TLS_server_method());
            if (!m_ctx || SSL_CTX_use_certificate_file(m_ctx, pki.file("server.pem").c_str(), SSL_FILETYPE_PEM) != 1 ||
                SSL_CTX_use_PrivateKey_file(m_ctx, pki.file("server.key").c_str(), SSL_FILETYPE_PEM) != 1)
                throw std::runtime_error("TLS set-up failed");
        }
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 64) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(m_wake, O_CLOEXEC) != 0)
            throw std::runtime_error("test server set-up failed");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~HttpTestServer()
    {
        stop();
        if (m_ctx)
            SSL_CTX_free(m_ctx);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const
    {
        return m_port;
    }
    std::string url(const std::string& target) const
    {
        return std::string(m_ctx ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + target;
    }
    std::wstring wurl(const std::string& target) const
    {
        const std::string u = url(target);
        return std::wstring(u.begin(), u.end());
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }
    std::vector<HttpTestRequest> received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    std::size_t requestCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }
    /// Connections accepted so far (also those that never sent a whole request).
    std::size_t connectionCount() const
    {
        return m_connections.load();
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped)
                return;
            m_stopped = true;
            m_cv.notify_all();
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
        }
        const char x = 1;
        (void)!::write(m_wake[1], &x, 1);
        m_acceptor.join();
        for (auto& t : m_threads)
            t.join();
        ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

private:
    friend class HttpTestConnection;

    void acceptLoop()
    {
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_connections;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped) {
                ::close(fd);
                return;
            }
            m_open.push_back(fd);
            m_threads.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        SSL* ssl = nullptr;
        if (m_ctx) {
            ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                ERR_clear_error();
                finish(fd, ssl);
                return;
            }
        }
        HttpTestRequest request;
        if (readRequest(fd, ssl, request)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(request);
            }
            HttpTestConnection connection(*this, fd, ssl);
            m_handler(request, connection);
        }
        finish(fd, ssl);
    }

    void finish(int fd, SSL* ssl)
    {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ERR_clear_error();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    static long readSome(int fd, SSL* ssl, char* buffer, int size)
    {
        return ssl ? SSL_read(ssl, buffer, size) : ::recv(fd, buffer, std::size_t(size), 0);
    }

    static bool readRequest(int fd, SSL* ssl, HttpTestRequest& request)
    {
        std::string data;
        char buffer[16384];
        std::size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const long n = readSome(fd, ssl, buffer, sizeof buffer);
            if (n <= 0 || data.size() > (1 << 20))
                return false;
            data.append(buffer, std::size_t(n));
        }
        const std::string head = data.substr(0, headEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const auto s1 = first.find(' '), s2 = first.rfind(' ');
        if (s1 == std::string::npos || s2 == s1)
            return false;
        request.method = first.substr(0, s1);
        request.target = first.substr(s1 + 1, s2 - s1 - 1);
        request.version = first.substr(s2 + 1);
        while (lineEnd != std::string::npos) {
            const auto start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        const std::string lengthText = request.header("content-length");
        const std::size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
        while (data.size() - headEnd - 4 < length) {
            const long n = readSome(fd, ssl, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            data.append(buffer, std::size_t(n));
        }
        request.body = data.substr(headEnd + 4, length);
        request.raw = data.substr(0, headEnd + 4 + length);
        return true;
    }

    Handler m_handler;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_acceptor;
    std::list<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
    bool m_stopped = false;
    std::vector<int> m_open;
    std::vector<HttpTestRequest> m_received;
    std::atomic<std::size_t> m_connections{0};
};

inline bool HttpTestConnection::waitForRelease()
{
    std::unique_lock<std::mutex> lock(m_server.m_mutex);
    m_server.m_cv.wait(lock, [&] { return m_server.m_released || m_server.m_stopped; });
    return m_server.m_released;
}

} // namespace orvo::test
