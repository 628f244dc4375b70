#pragma once
// A worker thread that sends one HTTP/1.1 POST of a form over a plain TCP connection of its
// own, reads the response to the end of the connection, follows redirects (at most 99) and
// reports the result once on the GUI thread through `finished`. Stopping the thread cancels
// whatever it waits for; the response is posted all the same.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"

namespace orvo {

struct HttpResponse
{
    std::uint32_t requestSize = 0;
    std::uint32_t bytesSent = 0;
    std::uint32_t redirectCount = 0;
    std::string host;
    std::string path;
    std::uint32_t statusCode = 0;
    String error;
    /// Lower-case names; repeated headers are all kept, in arrival order.
    std::multimap<std::string, std::string> headers;
    String body;
};

/// Reads a whole response (status line, headers, body up to the end) into the response's
/// status, headers and body; false, with the error "Invalid response (not HTTP)", when the
/// status line is not one.
bool ParseHttpResponse(std::string_view data, HttpResponse& response);

class HttpPostAsync : public Thread
{
public:
    struct FileField
    {
        std::string name;
        String path;
    };
    struct TextField
    {
        std::string name;
        String value;
    };

    enum State : std::uint32_t
    {
        Idle = 0,
        Connecting = 1,
        Sending = 2,
        Sent = 3,
        Reading = 4,
        Finished = 5,
        SendFailed = 6,
    };

    static constexpr const char* kBoundary = "83EA956140374f04A797259554FBAEB9xxx83EA956140374f04A797259554FBAEB9";
    /// Responses longer than this end the read with an error instead of filling the memory.
    static constexpr std::size_t kMaxResponse = 0x1000000;

    HttpPostAsync();
    ~HttpPostAsync() override;

    /// Throws Exception "HttpPostAsync::begin called whilst thread running." while a run goes on.
    void begin(const std::string& host, const std::string& path, const std::vector<FileField>& files,
               const std::vector<TextField>& fields, const std::string& service = "http");

    /// The value of the first text field of that name, or empty.
    String fieldValue(const std::string& name) const;

    bool followRedirects = true;

    /// Emitted once per run, on the GUI thread.
    Signal<const HttpResponse&> finished;

    State state() const
    {
        return State(m_state.load());
    }
    std::uint32_t bytesSent() const
    {
        return m_bytesSent.load();
    }
    std::uint32_t requestSize() const
    {
        return m_requestSize.load();
    }
    bool succeeded() const
    {
        return m_succeeded;
    }

    void requestStop() override;

protected:
    void run() override;

private:
    struct Link;

    /// The request as sent for the response's current host and path.
    std::string buildRequest() const;
    bool connectTo(const std::string& host, const std::string& service);
    void send(const std::string& request);
    void readResponse();

    bool m_succeeded = false;
    std::string m_host;
    std::string m_path;
    std::string m_service = "http";
    std::vector<FileField> m_files;
    std::vector<TextField> m_fields;
    std::unique_ptr<Link> m_link;
    std::atomic<std::uint32_t> m_bytesSent{0};
    std::atomic<std::uint32_t> m_requestSize{0};
    std::atomic<std::uint32_t> m_state{0};
    std::atomic<std::uint32_t> m_writeDone{0};
    HttpResponse m_response;
};

} // namespace orvo
