#include "orvo/orvo_httppostasync.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "httptestserver.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_httpform.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo_test_eventloop.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvo::HttpForm;
using orvo::HttpPostAsync;
using orvo::HttpResponse;
using orvo::String;
using orvo::test::HttpTestConnection;
using orvo::test::HttpTestRequest;
using orvo::test::HttpTestServer;
using orvo::test::ScratchFolder;
using orvo::test::TestPki;


std::string body(const HttpForm& form)
{
    orvo::TStdStringStream out;
    form.write(out);
    return out.str();
}

TEST(HttpForm, WritesUrlEncodedOrMultipartBodies)
{
    HttpForm empty;
    EXPECT_EQ(L"application/x-www-form-urlencoded", empty.contentType());
    EXPECT_EQ("", body(empty));

    HttpForm fields;
    fields.addField("user name", "x \xc3\xa9~");
    fields.addField("v", "1&2=3");
    EXPECT_EQ("user%20name=x%20%C3%A9~&v=1%262%3D3", body(fields));

    ScratchFolder scratch("orvo-post-");
    const std::string second = scratch.write("second.bin", std::string("B\0B", 3));
    orvo::TStdStringStream first(std::string("AAAA"));
    first.seek(1, 0); // only what is left of a given stream goes in
    HttpForm multi;
    multi.setBoundary("XyZ");
    multi.setContentType(L"multipart/form-data; boundary=XyZ");
    multi.addFile("log", String(L"/ignored/first.txt"), &first);
    multi.addFile("data\"x", String(second));
    multi.addField("note", "hi");
    EXPECT_EQ(L"multipart/form-data; boundary=XyZ", multi.contentType());
    EXPECT_EQ(std::string("--XyZ\r\n"
                          "Content-disposition: form-data; name=\"log\"; filename=\"first.txt\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n"
                          "AAA"
                          "\r\n--XyZ\r\n"
                          "Content-disposition: form-data; name=\"data%22x\"; filename=\"second.bin\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n") +
                  std::string("B\0B", 3) +
                  "\r\n--XyZ\r\n"
                  "Content-disposition: form-data; name=\"note\"\r\n"
                  "Content-Type: text/plain; charset=UTF-8\r\n\r\n"
                  "hi"
                  "\r\n--XyZ--",
              body(multi));

    HttpForm missing;
    missing.addFile("f", String((scratch.dir / "absent").wstring()));
    EXPECT_THROW(body(missing), orvo::WinApiException);
}

TEST(HttpResponseReader, SplitsStatusHeadersAndBody)
{
    HttpResponse r;
    ASSERT_TRUE(orvo::ParseHttpResponse("HTTP/1.1 201 Created here\r\nX-A:  one \r\nx-a: two\r\nbare line\r\n"
                                        "Set-Cookie: a=b: c\r\n\r\nbody \xc3\xa9",
                                        r));
    EXPECT_EQ(201u, r.statusCode);
    EXPECT_EQ(L"body \u00e9", r.body.ToStdWstring());
    std::vector<std::pair<std::string, std::string>> headers(r.headers.begin(), r.headers.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"bare line", ""}, {"set-cookie", "a=b: c"}, {"x-a", "one"}, {"x-a", "two"}};
    EXPECT_EQ(expected, headers);

    for (const char* bad : {"", "HTTP/1.1 200 OK", "HTTX/1.1 200 OK\r\n\r\n", "HTTP/1.1 OK\r\n\r\n",
                            "HTTP/1.1 99999999999 x\r\n\r\n"}) {
        SCOPED_TRACE(bad);
        HttpResponse b;
        EXPECT_FALSE(orvo::ParseHttpResponse(bad, b));
        EXPECT_EQ(L"Invalid response (not HTTP)", b.error);
    }
}

class HttpPost : public orvo::test::EventLoopTest
{
protected:
    // Runs one post and returns what finished carried.
    HttpResponse post(HttpPostAsync& worker, const std::string& host, std::uint16_t port, const std::string& path,
                      const std::vector<HttpPostAsync::FileField>& files = {},
                      const std::vector<HttpPostAsync::TextField>& fields = {})
    {
        std::vector<HttpResponse> got;
        auto c = worker.finished.connect([&](const HttpResponse& r) {
            EXPECT_TRUE(orvo::MessageDelegateServer::isGuiThread());
            got.push_back(r);
        });
        worker.begin(host, path, files, fields, std::to_string(port));
        EXPECT_TRUE(runLoopUntil([&] { return !got.empty(); }, std::chrono::seconds(60)));
        worker.join();
        drainEvents();
        worker.finished.disconnect(c);
        EXPECT_EQ(1u, got.size());
        EXPECT_EQ(HttpPostAsync::Finished, worker.state());
        return got.empty() ? HttpResponse() : got.front();
    }
};

TEST_F(HttpPost, SendsTheFormAndReadsTheResponseToTheEnd)
{
    HttpTestServer server([](const HttpTestRequest&, HttpTestConnection& c) {
        c.write("HTTP/1.1 200 OK\r\nX-Seen: 1\r\nx-seen: 2\r\n\r\nthanks \xc3\xa9");
    });
    HttpPostAsync worker;
    const HttpResponse r =
        post(worker, "127.0.0.1", server.port(), "/upload?id=7", {}, {{"name", L"a b"}, {"city", L"Z\u00fcrich"}});
    const auto seen = server.received();
    ASSERT_EQ(1u, seen.size());
    const std::string form = "name=a%20b&city=Z%C3%BCrich";
    EXPECT_EQ("POST /upload?id=7 HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "Origin: http://127.0.0.1\r\n"
              "Cache-Control: max-age=0\r\n"
              "Accept: */*\r\n"
              "Connection: close\r\n"
              "Cookie: \r\n"
              "User-Agent: ORVOFerryman/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-length: " +
                  std::to_string(form.size()) + "\r\n\r\n" + form,
              seen[0].raw);
    EXPECT_TRUE(worker.succeeded());
    EXPECT_EQ(L"", r.error);
    EXPECT_EQ(200u, r.statusCode);
    EXPECT_EQ(L"thanks \u00e9", r.body.ToStdWstring());
    EXPECT_EQ(2u, r.headers.count("x-seen"));
    EXPECT_EQ(seen[0].raw.size(), r.requestSize);
    EXPECT_EQ(r.requestSize, r.bytesSent);
    EXPECT_EQ(L"a b", worker.fieldValue("name"));
    EXPECT_EQ(L"", worker.fieldValue("absent"));

    // Nothing at all to post.
    const HttpResponse none = post(worker, "127.0.0.1", server.port(), "/");
    EXPECT_NE(std::string::npos, server.received().at(1).raw.find("x-www-form-urlencoded\r\nContent-length: 0\r\n\r\n"));
    EXPECT_EQ(200u, none.statusCode);
}

TEST_F(HttpPost, SendsFilesAsMultipartParts)
{
    ScratchFolder scratch("orvo-post-");
    const std::string a = scratch.write("a.log", "first");
    const std::string b = scratch.write("b.log", "second");
    HttpTestServer server([](const HttpTestRequest&, HttpTestConnection& c) { c.respond(200, ""); });
    HttpPostAsync worker;
    post(worker, "127.0.0.1", server.port(), "/",
         {{"f1", String(a)}, {"f2", String(b)}, {"gone", String((scratch.dir / "none").wstring())}}, {{"t", L"\u00e9"}});
    const std::string B = HttpPostAsync::kBoundary;
    const HttpTestRequest seen = server.received().at(0);
    EXPECT_EQ("multipart/form-data; boundary=" + B, seen.header("Content-Type"));
    EXPECT_EQ("--" + B + "\r\nContent-disposition: form-data; name=\"f1\"; filename=\"a.log\"\r\n" +
                  "Content-Type: application/octet-stream\r\n\r\nfirst" + "\r\n--" + B +
                  "\r\nContent-disposition: form-data; name=\"f2\"; filename=\"b.log\"\r\n" +
                  "Content-Type: application/octet-stream\r\n\r\nsecond" + "\r\n--" + B +
                  "\r\nContent-disposition: form-data; name=\"gone\"; filename=\"none\"\r\n" +
                  "Content-Type: application/octet-stream\r\n\r\n" + "\r\n--" + B +
                  "\r\nContent-disposition: form-data; name=\"t\"\r\n" +
                  "Content-Type: text/plain; charset=UTF-8\r\n\r\n\xc3\xa9" + "\r\n--" + B + "--\r\n",
              seen.body);
}

TEST_F(HttpPost, FollowsRedirectsAndReportsEveryFailure)
{
    HttpTestServer target([](const HttpTestRequest&, HttpTestConnection& c) { c.respond(200, "landed"); });
    HttpTestServer server([&](const HttpTestRequest& r, HttpTestConnection& c) {
        if (r.target == "/away")
            c.write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(target.port()) +
                    "/there/x?drop=1\r\n\r\n");
        else if (r.target.rfind("/loop", 0) == 0)
            c.write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(server.port()) + "/loop" +
                    std::to_string(std::stoi(r.target.substr(5)) + 1) + "\r\n\r\n");
        else if (r.target == "/nowhere")
            c.write("HTTP/1.1 301 Moved\r\n\r\n");
        else if (r.target == "/relative")
            c.write("HTTP/1.1 303 See Other\r\nLocation: /elsewhere\r\n\r\n");
        else if (r.target == "/missing")
            c.write("HTTP/1.1 404 Not Found\r\n\r\ngone");
        else if (r.target == "/chunked")
            c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
        else if (r.target == "/garbage")
            c.write("SSH-2.0-nonsense\r\n\r\n");
    });
    auto gone = std::make_unique<HttpTestServer>([](const HttpTestRequest&, HttpTestConnection&) {});
    const std::uint16_t refused = gone->port();
    gone.reset();

    struct Case
    {
        const char* name;
        std::uint16_t port;
        const char* path;
        const wchar_t* error;
        std::uint32_t status;
        std::uint32_t redirects;
        const wchar_t* body;
    } cases[] = {
        // The text a redirect leaves behind stays after it has been followed.
        {"redirect", server.port(), "/away", L"Response returned with status code: 302", 200, 1, L"landed"},
        {"loop", server.port(), "/loop0", L"Redirect loop detected", 0, 100, L""},
        {"no location", server.port(), "/nowhere", L"Response did not specify a redirect location", 0, 1, L""},
        {"relative location", server.port(), "/relative", L"Response did not specify a valid location", 303, 1, L""},
        {"not found", server.port(), "/missing", L"Response returned with status code: 404", 404, 0, L"gone"},
        {"chunked", server.port(), "/chunked", L"", 200, 0, L"3\r\nabc\r\n0\r\n\r\n"},
        {"not HTTP", server.port(), "/garbage", L"Invalid response (not HTTP)", 0, 0, L""},
        {"refused", refused, "/", L"Failed to connect to server", 0, 0, L""},
    };
    HttpPostAsync worker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse r = post(worker, "127.0.0.1", c.port, c.path);
        EXPECT_EQ(c.error, r.error);
        EXPECT_EQ(c.status, r.statusCode);
        EXPECT_EQ(c.redirects, r.redirectCount);
        EXPECT_EQ(c.body, r.body);
    }
    const auto landed = target.received();
    ASSERT_EQ(1u, landed.size());
    EXPECT_EQ("/there/x", landed[0].target);
    EXPECT_EQ("127.0.0.1:" + std::to_string(target.port()), landed[0].header("Host"));
    EXPECT_EQ(100u + 6u, server.requestCount()); // one per redirect of the loop, plus one per other case

    // begin refuses to overlap a run.
    HttpTestServer stall([](const HttpTestRequest&, HttpTestConnection& c) { c.waitForRelease(); });
    worker.begin("127.0.0.1", "/", {}, {}, std::to_string(stall.port()));
    EXPECT_THROW(worker.begin("127.0.0.1", "/", {}, {}, std::to_string(stall.port())), orvo::Exception);
    stall.release();
    worker.join();
}

TEST_F(HttpPost, StoppingEndsAWaitAndStillPostsTheResponse)
{
    // A peer that accepts nothing and reads nothing: the write stalls once the buffers are full.
    const int deaf = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, ::bind(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(deaf, 1));
    ASSERT_EQ(0, ::getsockname(deaf, reinterpret_cast<sockaddr*>(&address), &length));
    ScratchFolder scratch("orvo-post-");
    const std::string big = scratch.write("big.bin", std::string(24 << 20, 'z'));
    HttpTestServer silent([](const HttpTestRequest&, HttpTestConnection& c) { c.waitForRelease(); });

    struct Case
    {
        const char* name;
        std::uint16_t port;
        std::vector<HttpPostAsync::FileField> files;
        HttpPostAsync::State waitIn;
        const wchar_t* error;
    } cases[] = {
        {"while writing", ntohs(address.sin_port), {{"f", String(big)}}, HttpPostAsync::Sending,
         L"Error transmitting data: 125"},
        {"while reading", silent.port(), {}, HttpPostAsync::Reading, L"Response error before EOF: 125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpPostAsync worker;
        std::vector<HttpResponse> got;
        worker.finished.connect([&](const HttpResponse& r) { got.push_back(r); });
        worker.begin("127.0.0.1", "/", c.files, {}, std::to_string(c.port));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (worker.state() != c.waitIn && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_EQ(c.waitIn, worker.state());
        worker.stop();
        EXPECT_TRUE(runLoopUntil([&] { return !got.empty(); }));
        drainEvents();
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(c.error, got[0].error);
        EXPECT_FALSE(worker.succeeded());
    }
    silent.release();
    ::close(deaf);
}

} // namespace
