#include "orvo/platform/winhttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "httptestserver.h"
#include "orvo/platform/winerror.h"

namespace {

namespace wh = orvo::platform::winhttp;
using orvo::platform::HInternet;
using orvo::platform::WinHttp;
using orvo::platform::WinHttpAsyncResult;
using orvo::test::HttpTestConnection;
using orvo::test::HttpTestRequest;
using orvo::test::HttpTestServer;

// Drives one request through the asynchronous steps the way the class library's client does and
// records what the callback saw.
struct Exchange
{
    WinHttp& http;
    HInternet session = nullptr;
    HInternet connection = nullptr;
    HInternet request = nullptr;
    std::uint32_t bufferSize = 16384;
    std::vector<char> buffer;

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::uint32_t> statuses;
    std::uint32_t statusCode = 0;
    std::string body;
    bool finished = false;
    WinHttpAsyncResult error;
    int callbacksAfterFinish = 0;
    bool readAfterHeaders = true;

    explicit Exchange(WinHttp& h, std::uint32_t size = 16384) : http(h), bufferSize(size), buffer(size) {}
    ~Exchange()
    {
        for (HInternet h : {request, connection, session})
            if (h)
                http.closeHandle(h);
    }

    bool open(const std::wstring& url, const std::wstring& verb = L"GET")
    {
        orvo::platform::WinHttpUrl u;
        if (!WinHttp::crackUrl(url, u))
            return false;
        session = http.open(L"test-agent/1", wh::ACCESS_TYPE_NO_PROXY, nullptr, nullptr, wh::FLAG_ASYNC);
        connection = http.connect(session, u.host, u.port);
        const wchar_t* accept[] = {L"text/*", L"application/xml", nullptr};
        request = http.openRequest(connection, verb, u.path + u.extraInfo, nullptr, nullptr, accept,
                                   u.scheme == wh::SCHEME_HTTPS ? wh::FLAG_SECURE : 0);
        return request && http.setStatusCallback(request, &Exchange::callback, wh::CALLBACK_FLAG_ALL_NOTIFICATIONS) !=
                              reinterpret_cast<orvo::platform::WinHttpStatusCallback>(-1);
    }
    bool start(const std::string& payload = std::string())
    {
        return http.sendRequest(request, L"", payload.data(), std::uint32_t(payload.size()),
                                std::uint32_t(payload.size()), reinterpret_cast<std::uintptr_t>(this));
    }
    bool waitFinished(std::chrono::seconds bound = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, bound, [&] { return finished; });
    }
    bool waitFor(std::uint32_t status, std::chrono::seconds bound = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, bound, [&] {
            return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
        });
    }
    std::wstring header(std::uint32_t level)
    {
        std::uint32_t size = 0;
        if (http.queryHeaders(request, level, nullptr, nullptr, &size, nullptr) ||
            orvo::platform::lastError() != orvo::platform::ERROR_INSUFFICIENT_BUFFER)
            return L"<none>";
        std::wstring text(size / sizeof(wchar_t), L'\0');
        if (!http.queryHeaders(request, level, nullptr, text.data(), &size, nullptr))
            return L"<failed>";
        text.resize(size / sizeof(wchar_t));
        return text;
    }

    static void callback(HInternet handle, std::uintptr_t context, std::uint32_t status, void* info, std::uint32_t length)
    {
        auto* self = reinterpret_cast<Exchange*>(context);
        self->handle(status, info, length);
    }
    void handle(std::uint32_t status, void* info, std::uint32_t length)
    {
        bool finish = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (finished)
                ++callbacksAfterFinish;
            statuses.push_back(status);
        }
        switch (status) {
        case wh::CALLBACK_STATUS_SENDREQUEST_COMPLETE: http.receiveResponse(request); break;
        case wh::CALLBACK_STATUS_HEADERS_AVAILABLE: {
            std::uint32_t code = 0, size = 4;
            http.queryHeaders(request, wh::QUERY_STATUS_CODE | wh::QUERY_FLAG_NUMBER, nullptr, &code, &size, nullptr);
            {
                std::lock_guard<std::mutex> lock(mutex);
                statusCode = code;
            }
            if (readAfterHeaders)
                http.readData(request, buffer.data(), bufferSize);
            break;
        }
        case wh::CALLBACK_STATUS_READ_COMPLETE:
            if (length == 0) {
                finish = true;
            } else {
                EXPECT_EQ(static_cast<void*>(buffer.data()), info);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    body.append(buffer.data(), length);
                }
                http.readData(request, buffer.data(), bufferSize);
            }
            break;
        case wh::CALLBACK_STATUS_REQUEST_ERROR:
            EXPECT_EQ(sizeof(WinHttpAsyncResult), length);
            error = *static_cast<WinHttpAsyncResult*>(info);
            finish = true;
            break;
        default: break;
        }
        if (finish) {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            cv.notify_all();
        } else {
            std::lock_guard<std::mutex> lock(mutex);
            cv.notify_all();
        }
    }
};

class PlatformWinHttp : public ::testing::Test
{
protected:
    PlatformWinHttp()
    {
        http.setTrustedRoots(orvo::test::TestPki::instance().caPem());
    }
    WinHttp http;
};

TEST_F(PlatformWinHttp, FetchesBodyAndHeadersOverPlainAndTls)
{
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        std::string big(300000, '\0');
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = char('a' + i % 23);
        HttpTestServer server(
            [&](const HttpTestRequest& r, HttpTestConnection& c) {
                c.respond(200, r.target == "/big" ? big : "hello", {{"Content-Type", "text/plain; charset=utf-8"}});
            },
            tls);
        Exchange small(http);
        ASSERT_TRUE(small.open(server.wurl("/file.xml?channel=beta&x=1#frag")));
        ASSERT_TRUE(small.start());
        ASSERT_TRUE(small.waitFinished());
        EXPECT_EQ(0u, small.error.error);
        EXPECT_EQ(200u, small.statusCode);
        EXPECT_EQ("hello", small.body);
        EXPECT_EQ(L"text/plain; charset=utf-8", small.header(wh::QUERY_CONTENT_TYPE));
        EXPECT_EQ(L"5", small.header(wh::QUERY_CONTENT_LENGTH));
        EXPECT_EQ(L"<none>", small.header(wh::QUERY_LOCATION));
        EXPECT_EQ(orvo::platform::ERROR_WINHTTP_HEADER_NOT_FOUND, orvo::platform::lastError());
        const auto seen = server.received();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ("/file.xml?channel=beta&x=1", seen[0].target); // the fragment is never sent
        EXPECT_EQ("text/*, application/xml", seen[0].header("Accept"));
        EXPECT_EQ("test-agent/1", seen[0].header("User-Agent"));

        // A body larger than the read-ahead goes through small reads while the transfer pauses.
        Exchange large(http, 1000);
        ASSERT_TRUE(large.open(server.wurl("/big")));
        ASSERT_TRUE(large.start());
        ASSERT_TRUE(large.waitFinished());
        EXPECT_EQ(0u, large.error.error);
        EXPECT_TRUE(large.body == big) << large.body.size();
        EXPECT_EQ(0, large.callbacksAfterFinish);
    }
}

TEST_F(PlatformWinHttp, PostsTheBodyWithItsHeaders)
{
    HttpTestServer server([](const HttpTestRequest& r, HttpTestConnection& c) { c.respond(200, r.body); });
    Exchange e(http);
    ASSERT_TRUE(e.open(server.wurl("/form"), L"POST"));
    ASSERT_TRUE(http.addRequestHeaders(e.request, L"Content-Type: application/x-www-form-urlencoded",
                                       wh::ADDREQ_FLAG_COALESCE_WITH_SEMICOLON));
    const std::string payload(5000, 'p'); // long enough that curl would ask for 100-continue
    ASSERT_TRUE(e.start(payload));
    ASSERT_TRUE(e.waitFinished());
    EXPECT_EQ(payload, e.body);
    const auto seen = server.received();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("application/x-www-form-urlencoded", seen[0].header("Content-Type"));
    EXPECT_EQ("", seen[0].header("Expect"));
}

TEST_F(PlatformWinHttp, FollowsRedirectsButNeverFromTlsToPlain)
{
    HttpTestServer plain([&](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/old")
            c.respond(302, "moved", {{"Location", "/new"}});
        else
            c.respond(200, "arrived at " + r.target);
    });
    Exchange e(http);
    ASSERT_TRUE(e.open(plain.wurl("/old")));
    ASSERT_TRUE(e.start());
    ASSERT_TRUE(e.waitFinished());
    EXPECT_EQ(200u, e.statusCode);
    EXPECT_EQ("arrived at /new", e.body); // the redirect's own body is not delivered

    HttpTestServer secure(
        [&](const HttpTestRequest&, HttpTestConnection& c) { c.respond(301, "", {{"Location", plain.url("/new")}}); },
        true);
    Exchange down(http);
    ASSERT_TRUE(down.open(secure.wurl("/old")));
    ASSERT_TRUE(down.start());
    ASSERT_TRUE(down.waitFinished());
    EXPECT_EQ(wh::API_RECEIVE_RESPONSE, down.error.result);
    EXPECT_EQ(orvo::platform::ERROR_WINHTTP_REDIRECT_FAILED, down.error.error);
}

TEST_F(PlatformWinHttp, ReportsFailuresOnTheOperationThatMetThem)
{
    // A port nobody listens on: the server is stopped before the request starts.
    auto closed = std::make_unique<HttpTestServer>([](const HttpTestRequest&, HttpTestConnection&) {});
    const std::wstring refusedUrl = closed->wurl("/");
    closed.reset();

    HttpTestServer server([](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/drop")
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
        else if (r.target == "/stall") {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123");
            c.waitForRelease();
        } else if (r.target == "/garbage")
            c.write("NOT HTTP AT ALL\r\n\r\n");
    });
    HttpTestServer tls([](const HttpTestRequest&, HttpTestConnection& c) { c.respond(200, "x"); }, true);
    WinHttp untrusting; // the system's roots only: the test CA is unknown to it

    struct Case
    {
        const char* name;
        WinHttp* service;
        std::wstring url;
        int receiveTimeoutMs;
        std::uintptr_t api;
        std::uint32_t error;
        const char* body;
    } cases[] = {
        {"refused", &http, refusedUrl, 0, wh::API_SEND_REQUEST, orvo::platform::ERROR_WINHTTP_CANNOT_CONNECT, ""},
        {"dropped mid-body", &http, server.wurl("/drop"), 0, wh::API_READ_DATA,
         orvo::platform::ERROR_WINHTTP_CONNECTION_ERROR, "0123456789"},
        {"stalled", &http, server.wurl("/stall"), 300, wh::API_READ_DATA, orvo::platform::ERROR_WINHTTP_TIMEOUT, "0123"},
        {"not HTTP", &http, server.wurl("/garbage"), 0, wh::API_RECEIVE_RESPONSE,
         orvo::platform::ERROR_WINHTTP_INVALID_SERVER_RESPONSE, ""},
        {"unknown certificate", &untrusting, tls.wurl("/"), 0, wh::API_SEND_REQUEST,
         orvo::platform::ERROR_WINHTTP_SECURE_FAILURE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange e(*c.service);
        ASSERT_TRUE(e.open(c.url));
        if (c.receiveTimeoutMs) {
            ASSERT_TRUE(c.service->setTimeouts(e.request, 0, 60000, 30000, c.receiveTimeoutMs));
        }
        ASSERT_TRUE(e.start());
        ASSERT_TRUE(e.waitFinished());
        EXPECT_EQ(c.api, e.error.result);
        EXPECT_EQ(c.error, e.error.error);
        EXPECT_EQ(c.body, e.body);
    }
    server.release();
}

TEST_F(PlatformWinHttp, ClosingCancelsThePendingReadAndEndsTheCallbacks)
{
    HttpTestServer server([](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/stall") {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nabcd");
            c.waitForRelease();
            c.write("efgh");
        } else {
            c.respond(200, "barrier");
        }
    });
    Exchange e(http);
    ASSERT_TRUE(e.open(server.wurl("/stall")));
    ASSERT_TRUE(e.start());
    ASSERT_TRUE(e.waitFor(wh::CALLBACK_STATUS_READ_COMPLETE)); // "abcd" arrived; the next read waits
    ASSERT_TRUE(http.closeHandle(e.request));
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        ASSERT_TRUE(e.finished); // completed on this thread before the close returned
        EXPECT_EQ(wh::API_READ_DATA, e.error.result);
        EXPECT_EQ(orvo::platform::ERROR_WINHTTP_OPERATION_CANCELLED, e.error.error);
    }
    const std::size_t seen = e.statuses.size();
    HInternet closedHandle = e.request;
    e.request = nullptr;
    EXPECT_FALSE(http.readData(closedHandle, e.buffer.data(), 10));
    EXPECT_EQ(orvo::platform::ERROR_INVALID_HANDLE, orvo::platform::lastError());

    // The rest of the body arrives, then a second request runs through the same worker.
    server.release();
    Exchange barrier(http);
    ASSERT_TRUE(barrier.open(server.wurl("/barrier")));
    ASSERT_TRUE(barrier.start());
    ASSERT_TRUE(barrier.waitFinished());
    EXPECT_EQ("barrier", barrier.body);
    std::lock_guard<std::mutex> lock(e.mutex);
    EXPECT_EQ(seen, e.statuses.size());
    EXPECT_EQ("abcd", e.body);
}

TEST_F(PlatformWinHttp, RefusesOperationsOutOfOrder)
{
    HttpTestServer server([](const HttpTestRequest&, HttpTestConnection& c) { c.respond(200, "ok"); });
    Exchange e(http);
    e.readAfterHeaders = false;
    ASSERT_TRUE(e.open(server.wurl("/")));
    char buffer[16];
    std::uint32_t size = sizeof buffer;
    EXPECT_FALSE(http.readData(e.request, buffer, sizeof buffer));
    EXPECT_EQ(orvo::platform::ERROR_WINHTTP_INCORRECT_HANDLE_STATE, orvo::platform::lastError());
    EXPECT_FALSE(http.queryHeaders(e.request, wh::QUERY_STATUS_CODE, nullptr, buffer, &size, nullptr));
    EXPECT_EQ(orvo::platform::ERROR_WINHTTP_INCORRECT_HANDLE_STATE, orvo::platform::lastError());
    EXPECT_FALSE(http.receiveResponse(e.request));
    EXPECT_FALSE(http.sendRequest(e.connection, L"", nullptr, 0, 0, 0));
    EXPECT_EQ(orvo::platform::ERROR_WINHTTP_INCORRECT_HANDLE_TYPE, orvo::platform::lastError());
    ASSERT_TRUE(e.start());
    EXPECT_FALSE(e.start());
    EXPECT_EQ(orvo::platform::ERROR_WINHTTP_INCORRECT_HANDLE_STATE, orvo::platform::lastError());
    ASSERT_TRUE(e.waitFor(wh::CALLBACK_STATUS_HEADERS_AVAILABLE));
    EXPECT_EQ(200u, e.statusCode);
    std::uint32_t small = 2;
    EXPECT_FALSE(http.queryHeaders(e.request, wh::QUERY_STATUS_TEXT, nullptr, buffer, &small, nullptr));
    EXPECT_EQ(orvo::platform::ERROR_INSUFFICIENT_BUFFER, orvo::platform::lastError());
    EXPECT_EQ(3 * sizeof(wchar_t), small); // "OK" and its terminator
}

TEST(PlatformWinHttpUrl, CracksHttpAndHttpsAddresses)
{
    struct Case
    {
        const wchar_t* url;
        bool ok;
        int scheme;
        const wchar_t* host;
        int port;
        const wchar_t* path;
        const wchar_t* extra;
        std::uint32_t error;
    } cases[] = {
        {L"https://example.test/check/tesk.xml?x=1", true, 2, L"example.test", 443, L"/check/tesk.xml", L"?x=1", 0},
        {L"HTTP://user:pw@host:8080", true, 1, L"host", 8080, L"", L"", 0},
        {L"http://[::1]:81/a#f", true, 1, L"::1", 81, L"/a", L"#f", 0},
        {L"ftp://host/file", false, 0, L"", 0, L"", L"", orvo::platform::ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
        {L"no scheme", false, 0, L"", 0, L"", L"", orvo::platform::ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
        {L"http://host:99999/", false, 0, L"", 0, L"", L"", orvo::platform::ERROR_WINHTTP_INVALID_URL},
        {L"http://:80/", false, 0, L"", 0, L"", L"", orvo::platform::ERROR_WINHTTP_INVALID_URL},
        {L"http://ho st/", false, 0, L"", 0, L"", L"", orvo::platform::ERROR_WINHTTP_INVALID_URL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url, c.url + std::wcslen(c.url)));
        orvo::platform::WinHttpUrl u;
        ASSERT_EQ(c.ok, WinHttp::crackUrl(c.url, u));
        if (!c.ok) {
            EXPECT_EQ(c.error, orvo::platform::lastError());
            continue;
        }
        EXPECT_EQ(c.scheme, u.scheme);
        EXPECT_EQ(c.host, u.host);
        EXPECT_EQ(c.port, u.port);
        EXPECT_EQ(c.path, u.path);
        EXPECT_EQ(c.extra, u.extraInfo);
    }
}

} // namespace
