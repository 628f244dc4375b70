#include "orvo/orvo_winhttp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "httptestserver.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_httpform.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/orvo_winhttpdownload.h"
#include "orvo/platform/winhttp.h"
#include "orvo_test_eventloop.h"
#include "orvo_test_tempfolder.h"

// A copied handle would be closed twice.
static_assert(std::is_base_of_v<orvo::NonCopyableDetail::MoveOnly, orvo::winhttp::HandleBase>);
static_assert(!std::is_copy_constructible_v<orvo::winhttp::HandleBase>);
static_assert(!std::is_copy_assignable_v<orvo::winhttp::HandleBase>);
static_assert(std::is_nothrow_move_constructible_v<orvo::winhttp::HandleBase>);

namespace {

using orvo::String;
using orvo::test::HttpTestConnection;
using orvo::test::HttpTestRequest;
using orvo::test::HttpTestServer;
using orvo::test::ScratchFolder;
using orvo::winhttp::Error;
using orvo::winhttp::FileDownloadRequest;
using orvo::winhttp::MemoryDownloadRequest;
using orvo::winhttp::Request;
using orvo::winhttp::RequestOptions;
using orvo::winhttp::Url;


class WinHttpClient : public orvo::test::EventLoopTest
{
protected:
    static void SetUpTestSuite()
    {
        EventLoopTest::SetUpTestSuite();
        orvo::platform::WinHttp::instance().setTrustedRoots(orvo::test::TestPki::instance().caPem());
    }

    // Counts completions, checking that they arrive on the GUI thread.
    struct Completions
    {
        explicit Completions(Request& r)
        {
            r.completed.connect([this, &r](Error e, Request* from) {
                EXPECT_EQ(&r, from);
                EXPECT_TRUE(orvo::MessageDelegateServer::isGuiThread());
                errors.push_back(e);
            });
        }
        std::vector<Error> errors;
    };

    static Error fetch(Request& r, const std::string& url, RequestOptions options = {})
    {
        Completions done(r);
        const Error opened = r.openGet(Url(String(url)), options);
        if (opened.code)
            return opened;
        if (const Error started = r.start(); started.code)
            return started;
        EXPECT_TRUE(runLoopUntil([&] { return !done.errors.empty(); }, std::chrono::seconds(30)));
        drainEvents();
        EXPECT_EQ(1u, done.errors.size());
        return done.errors.empty() ? Error{0xFFFFFFFF, 0} : done.errors.front();
    }
};

TEST_F(WinHttpClient, DecodesMemoryDownloadsByTheirCharset)
{
    const std::string utf8 = "caf\xc3\xa9";
    const std::string utf16 = std::string("c\0a\0f\0\xe9\0", 8);
    struct Case
    {
        const char* name;
        const char* type;
        std::string body;
        std::wstring text;
    } cases[] = {
        {"no charset", "text/xml", utf8, L"caf\u00e9"},
        {"utf-8 in lower case", "text/xml; charset=utf-8", utf8, L"caf\u00e9"},
        {"quoted charset is not recognised", "text/xml; charset=\"utf-8\"", utf8, L"caf\u00c3\u00a9"},
        {"utf-16", "text/plain; charset=UTF-16", utf16, L"caf\u00e9"},
        {"another charset: the ANSI code page", "text/plain; charset=windows-1252", "caf\xe9\x80", L"caf\u00e9\u20ac"},
        {"stops at the first zero", "text/plain", std::string("ab\0cd", 5), L"ab"},
    };
    for (bool tls : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tls ? " over https" : " over http"));
            HttpTestServer server(
                [&](const HttpTestRequest&, HttpTestConnection& conn) { conn.respond(200, c.body, {{"Content-Type", c.type}}); },
                tls);
            MemoryDownloadRequest r;
            RequestOptions options;
            options.acceptTypes = {L"application/xml", L"text/*"};
            EXPECT_EQ(Error(), fetch(r, server.url("/check/tesk.xml"), options));
            EXPECT_EQ(c.text, r.resultAsString().ToStdWstring());
            const auto progress = r.progress();
            EXPECT_TRUE(progress.finished);
            EXPECT_EQ(c.body.size(), progress.bytesReceived);
            EXPECT_EQ(c.body.size(), progress.contentLength);
            EXPECT_EQ(200u, r.statusCode());
            EXPECT_EQ("application/xml, text/*", server.received().at(0).header("Accept"));
        }
    }
}

TEST_F(WinHttpClient, ReportsStatusAndTransferFailures)
{
    auto gone = std::make_unique<HttpTestServer>([](const HttpTestRequest&, HttpTestConnection&) {});
    const std::string refused = gone->url("/");
    gone.reset();
    const std::string big(orvo::TDynamicMemStream::kSizeLimit + 1, 'x');
    HttpTestServer server([&](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/missing")
            c.respond(404, "not here");
        else if (r.target == "/moved")
            c.respond(302, "", {{"Location", "/found"}});
        else if (r.target == "/found")
            c.respond(200, "found it");
        else if (r.target == "/chunked")
            c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
        else if (r.target == "/short")
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
        else if (r.target == "/long")
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n0123456789");
        else if (r.target == "/big")
            c.respond(200, big);
    });
    struct Case
    {
        const char* name;
        std::string url;
        Error error;
        std::string body;
    } cases[] = {
        {"not found", server.url("/missing"), {12153, 404}, ""},
        {"redirect followed", server.url("/moved"), {}, "found it"},
        {"chunked", server.url("/chunked"), {}, "abcde"},
        {"shorter than its length", server.url("/short"), {12030, 0}, "0123456789"},
        {"longer than its length", server.url("/long"), {}, "01234"},
        {"beyond the memory limit", server.url("/big"), {29, 0}, ""},
        {"refused", refused, {12029, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDownloadRequest r;
        EXPECT_EQ(c.error, fetch(r, c.url));
        if (!c.body.empty() || c.error.httpStatus) {
            EXPECT_EQ(c.body, std::string(r.stream().buffer().begin(), r.stream().buffer().end()));
        }
    }
}

TEST_F(WinHttpClient, FileDownloadsAppearWholeOrNotAtAll)
{
    ScratchFolder folder("orvo-http-");
    std::string installer(200000, '\0');
    for (std::size_t i = 0; i < installer.size(); ++i)
        installer[i] = char(i % 251);
    HttpTestServer server([&](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/setup")
            c.respond(200, installer);
        else
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + installer.substr(0, 70000));
    });
    const String target = folder.path("Setup Update.exe");
    {
        FileDownloadRequest r(target);
        EXPECT_EQ(Error(), fetch(r, server.url("/setup")));
        EXPECT_TRUE(installer == orvo::test::TestPki::read(orvo::ToUtf8(target)));
    }
    {
        FileDownloadRequest r(target);
        EXPECT_EQ(Error(12030, 0), fetch(r, server.url("/cut")));
        // The earlier whole file stays; nothing partial is left beside it.
        EXPECT_TRUE(installer == orvo::test::TestPki::read(orvo::ToUtf8(target)));
    }
    std::filesystem::remove(orvo::ToUtf8(target));
    {
        FileDownloadRequest r(target);
        EXPECT_EQ(Error(12030, 0), fetch(r, server.url("/cut")));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.dir));
}

TEST_F(WinHttpClient, CancelFromTheGuiThreadCompletesOnceAndStopsTheTransfer)
{
    HttpTestServer server([](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/stall") {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcde");
            c.waitForRelease();
            c.write("fghij");
        } else {
            c.respond(200, "barrier");
        }
    });
    MemoryDownloadRequest r;
    Completions done(r);
    ASSERT_EQ(Error(), r.openGet(Url(String(server.url("/stall"))), {}));
    ASSERT_EQ(Error(), r.start());
    ASSERT_TRUE(runLoopUntil([&] { return r.progress().bytesReceived == 5; }));
    r.close();
    ASSERT_TRUE(runLoopUntil([&] { return !done.errors.empty(); }));
    EXPECT_EQ(Error(12017, 0), done.errors.front());

    server.release();
    MemoryDownloadRequest barrier;
    EXPECT_EQ(Error(), fetch(barrier, server.url("/barrier")));
    drainEvents();
    EXPECT_EQ(1u, done.errors.size());
    EXPECT_EQ(5u, r.progress().bytesReceived);
    EXPECT_EQ("abcde", std::string(r.stream().buffer().begin(), r.stream().buffer().end()));
}

TEST_F(WinHttpClient, DestroyingARequestDropsItsPendingCompletion)
{
    HttpTestServer server([](const HttpTestRequest&, HttpTestConnection& c) { c.respond(200, "done"); });
    int emitted = 0;
    {
        auto r = std::make_unique<MemoryDownloadRequest>();
        r->completed.connect([&] { ++emitted; });
        ASSERT_EQ(Error(), r->openGet(Url(String(server.url("/"))), {}));
        ASSERT_EQ(Error(), r->start());
        // Finished on the service's thread; the completion waits in the GUI thread's queue.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!r->isFinished() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_TRUE(r->isFinished());
    }
    drainEvents();
    runLoopUntil([] { return orvo::MessageDelegateServer::instance().pendingCount() == 0; });
    EXPECT_EQ(0, emitted);
}

TEST_F(WinHttpClient, PostsAFormBody)
{
    HttpTestServer server([](const HttpTestRequest& r, HttpTestConnection& c) { c.respond(200, r.body); });
    orvo::HttpForm form;
    form.addField("serial", "A 1");
    form.addField("note", "\xc3\xa9");
    MemoryDownloadRequest r;
    Completions done(r);
    ASSERT_EQ(Error(), r.openPost(Url(String(server.url("/report"))), {}, form));
    ASSERT_EQ(Error(), r.start());
    ASSERT_TRUE(runLoopUntil([&] { return !done.errors.empty(); }));
    EXPECT_EQ(Error(), done.errors.front());
    const auto seen = server.received();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("application/x-www-form-urlencoded", seen[0].header("Content-Type"));
    EXPECT_EQ("ORVOFerryman/1.1", seen[0].header("User-Agent"));
    EXPECT_EQ("serial=A%201&note=%C3%A9", seen[0].body);
    EXPECT_EQ(L"serial=A%201&note=%C3%A9", r.resultAsString().ToStdWstring());

    orvo::HttpForm unreadable;
    unreadable.addFile("f", String(L"/nonexistent/orvo/file"));
    MemoryDownloadRequest failed;
    EXPECT_EQ(Error(2, 0), failed.openPost(Url(String(server.url("/report"))), {}, unreadable));
}

TEST_F(WinHttpClient, RefusesBadAddressesAndUnopenedStarts)
{
    for (const char* bad : {"ftp://example.test/x", "no address", "http://bad host/"}) {
        SCOPED_TRACE(bad);
        try {
            Url url{String(bad)};
            ADD_FAILURE() << "parsed";
        } catch (const orvo::WinApiException& e) {
            EXPECT_TRUE(orvo::StartsWith(e.message(), L"URL parse error")) << e.message();
        }
    }
    const Url url(String("http://127.0.0.1:8080/a/b?q=1#part"));
    EXPECT_EQ(8080, url.port);
    EXPECT_FALSE(url.isSecure());
    EXPECT_EQ(L"/a/b?q=1", url.objectName());

    MemoryDownloadRequest r;
    try {
        r.start();
        ADD_FAILURE() << "started";
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(L"winhttp Request::start: invalid handle", e.message());
    }
    EXPECT_FALSE(r.queryHeaderU32(19).hasValue());
    EXPECT_THROW(r.queryHeaderU32(19).value(), std::logic_error);
}

} // namespace
