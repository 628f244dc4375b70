#include "orvo/platform/winhttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvo/platform/winerror.h"

namespace orvo::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes buffered ahead of the reader before the transfer is paused.
constexpr std::size_t kReadAhead = 256 * 1024;
constexpr long kMaxRedirects = 10;

std::string toUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring fromLatin1(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.push_back(wchar_t(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Bytes curl must not see raw in a URL are sent percent-encoded, as WinHTTP escapes them.
std::string escapeForUrl(const std::string& utf8)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::uint32_t errorFromCurl(CURLcode code, bool redirecting)
{
    switch (code) {
    case CURLE_OK: return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Only http and https are ever asked for: a refused redirect, or an HTTP/0.9 answer.
        return redirecting ? ERROR_WINHTTP_REDIRECT_FAILED : ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_WINHTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED: return ERROR_WINHTTP_SECURE_FAILURE;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_WINHTTP_OPERATION_CANCELLED;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_WINHTTP_INTERNAL_ERROR;
    }
}

bool isFollowed(long status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Timeouts
{
    int connect = 60000;
    int send = 30000;
    int receive = 30000;
};

enum class Kind
{
    Session,
    Connection,
    Request
};

struct SessionData
{
    std::string agent;
    std::uint32_t accessType = 0;
    std::string proxy;
    std::string proxyBypass;
    Timeouts timeouts;
};

struct Handle
{
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    Kind kind;
};

struct SessionHandle : Handle
{
    SessionHandle() : Handle(Kind::Session) {}
    SessionData data;
};

struct ConnectionHandle : Handle
{
    ConnectionHandle() : Handle(Kind::Connection) {}
    SessionData session;
    std::string host;
    std::uint16_t port = 0;
};

enum class Op
{
    None,
    Send,
    Receive,
    Read
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RequestHandle : Handle
{
    RequestHandle() : Handle(Kind::Request) {}
    ~RequestHandle() override
    {
        if (slist)
            curl_slist_free_all(slist);
    }

    HInternet id = nullptr;
    WinHttp::Impl* owner = nullptr;
    SessionData session;
    std::string url;
    std::string verb;
    bool secure = false;
    bool http10 = false;
    HeaderList headers;
    WinHttpStatusCallback callback = nullptr;
    std::uint32_t mask = 0;
    std::uintptr_t context = 0;

    // The transfer. easy is set from sendRequest until the worker has removed it.
    CURL* easy = nullptr;
    curl_slist* slist = nullptr;
    std::string body;
    bool started = false;
    Op pending = Op::None;
    bool requestSent = false;
    bool sendNotified = false;
    bool headersFinal = false;
    bool headersNotified = false;
    bool done = false;
    std::uint32_t error = 0;
    bool redirecting = false;

    long status = 0;
    std::string version;
    std::string reason;
    HeaderList block;
    HeaderList response;
    bool locationInBlock = false;

    std::string data;
    std::size_t dataOffset = 0;
    bool paused = false;
    void* readBuffer = nullptr;
    std::uint32_t readSize = 0;
    Clock::time_point lastActivity;

    bool closed = false;
    bool inCallback = false;
    std::thread::id callbackThread;
};

std::uintptr_t apiOf(Op op)
{
    switch (op) {
    case Op::Send: return winhttp::API_SEND_REQUEST;
    case Op::Receive: return winhttp::API_RECEIVE_RESPONSE;
    case Op::Read: return winhttp::API_READ_DATA;
    case Op::None: break;
    }
    return 0;
}

// One notification chosen for delivery.
struct Notification
{
    std::uint32_t status = 0;
    WinHttpAsyncResult result;
    void* info = nullptr;
    std::uint32_t length = 0;
};

HeaderList parseHeaderLines(const std::wstring& text)
{
    HeaderList out;
    const std::string all = toUtf8(text);
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = trim(all.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        out.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return out;
}

} // namespace

struct WinHttp::Impl
{
    std::mutex mutex;
    std::condition_variable callbackDone;
    std::unordered_map<HInternet, std::shared_ptr<Handle>> handles;
    std::uintptr_t nextId = 0x100;
    std::string trustedRoots;

    CURLM* multi = nullptr;
    std::thread worker;
    bool stopping = false;
    std::vector<std::shared_ptr<RequestHandle>> toAdd;
    std::vector<std::shared_ptr<RequestHandle>> toRemove;
    std::vector<std::shared_ptr<RequestHandle>> toUnpause;
    std::unordered_map<CURL*, std::shared_ptr<RequestHandle>> active; // worker only

    Impl()
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        worker = std::thread([this] { run(); });
    }
    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        worker.join();
        for (auto& [easy, request] : active) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            request->easy = nullptr;
        }
        for (auto& request : toAdd)
            if (request->easy) {
                curl_easy_cleanup(request->easy);
                request->easy = nullptr;
            }
        curl_multi_cleanup(multi);
    }

    HInternet add(std::shared_ptr<Handle> handle)
    {
        auto id = reinterpret_cast<HInternet>(nextId);
        nextId += 0x10;
        handles.emplace(id, std::move(handle));
        return id;
    }

    template <class T>
    std::shared_ptr<T> find(HInternet id, Kind kind)
    {
        auto it = handles.find(id);
        if (it == handles.end()) {
            setLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (it->second->kind != kind) {
            setLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
            return nullptr;
        }
        return std::static_pointer_cast<T>(it->second);
    }

    void wake()
    {
        curl_multi_wakeup(multi);
    }

    // ---- curl callbacks (worker thread, inside curl_multi_perform or curl_easy_pause) ----------

    static int onPrereq(void* user, char*, char*, int, int)
    {
        auto* request = static_cast<RequestHandle*>(user);
        std::lock_guard<std::mutex> lock(request->owner->mutex);
        request->requestSent = true;
        request->lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    static std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* user)
    {
        const std::size_t total = size * count;
        auto* request = static_cast<RequestHandle*>(user);
        std::lock_guard<std::mutex> lock(request->owner->mutex);
        request->lastActivity = Clock::now();
        if (request->closed)
            return total;
        std::string line(bytes, total);
        if (line.rfind("HTTP/", 0) == 0) {
            request->block.clear();
            request->locationInBlock = false;
            const std::string text = trim(line);
            const auto sp1 = text.find(' ');
            request->version = text.substr(0, sp1);
            request->status = 0;
            request->reason.clear();
            if (sp1 != std::string::npos) {
                const auto sp2 = text.find(' ', sp1 + 1);
                const std::string code = text.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
                request->status = std::strtol(code.c_str(), nullptr, 10);
                if (sp2 != std::string::npos)
                    request->reason = text.substr(sp2 + 1);
            }
            return total;
        }
        if (trim(line).empty()) {
            if (request->status >= 100 && request->status < 200)
                return total;
            if (isFollowed(request->status) && request->locationInBlock) {
                // curl follows this one (or fails the transfer): these are not the final headers.
                request->redirecting = true;
                return total;
            }
            request->redirecting = false;
            request->response = request->block;
            request->headersFinal = true;
            return total;
        }
        if ((line[0] == ' ' || line[0] == '\t') && !request->block.empty()) {
            request->block.back().second += " " + trim(line);
            return total;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            return total;
        std::string name = trim(line.substr(0, colon));
        if (lower(name) == "location")
            request->locationInBlock = true;
        request->block.emplace_back(std::move(name), trim(line.substr(colon + 1)));
        return total;
    }

    static std::size_t onWrite(char* bytes, std::size_t size, std::size_t count, void* user)
    {
        const std::size_t total = size * count;
        auto* request = static_cast<RequestHandle*>(user);
        std::lock_guard<std::mutex> lock(request->owner->mutex);
        if (request->closed)
            return 0;
        if (request->data.size() - request->dataOffset >= kReadAhead) {
            request->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (!request->headersFinal) {
            request->response = request->block;
            request->headersFinal = true;
        }
        request->data.append(bytes, total);
        request->lastActivity = Clock::now();
        return total;
    }

    // ---- delivery (worker thread) -------------------------------------------------------------

    // Chooses the next notification of a request and advances its state; false when none is due.
    bool nextNotification(const std::shared_ptr<RequestHandle>& owner, Notification& n)
    {
        RequestHandle& r = *owner;
        auto fail = [&](Op op) {
            n.status = winhttp::CALLBACK_STATUS_REQUEST_ERROR;
            n.result = WinHttpAsyncResult{apiOf(op), r.error};
            r.pending = Op::None;
            return true;
        };
        switch (r.pending) {
        case Op::None: return false;
        case Op::Send:
            if (r.requestSent) {
                n.status = winhttp::CALLBACK_STATUS_SENDREQUEST_COMPLETE;
                r.pending = Op::None;
                r.sendNotified = true;
                return true;
            }
            if (r.done)
                return fail(Op::Send);
            return false;
        case Op::Receive:
            if (r.headersFinal) {
                n.status = winhttp::CALLBACK_STATUS_HEADERS_AVAILABLE;
                r.pending = Op::None;
                r.headersNotified = true;
                return true;
            }
            if (r.done) {
                if (r.error == 0)
                    r.error = ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
                return fail(Op::Receive);
            }
            return false;
        case Op::Read: {
            const std::size_t available = r.data.size() - r.dataOffset;
            if (available > 0) {
                const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(available, r.readSize));
                std::memcpy(r.readBuffer, r.data.data() + r.dataOffset, count);
                r.dataOffset += count;
                if (r.dataOffset == r.data.size()) {
                    r.data.clear();
                    r.dataOffset = 0;
                }
                if (r.paused && r.data.size() - r.dataOffset < kReadAhead) {
                    r.paused = false;
                    toUnpause.push_back(owner);
                }
                n.status = winhttp::CALLBACK_STATUS_READ_COMPLETE;
                n.info = r.readBuffer;
                n.length = count;
                r.pending = Op::None;
                return true;
            }
            if (r.done && r.error == 0) {
                n.status = winhttp::CALLBACK_STATUS_READ_COMPLETE;
                n.info = r.readBuffer;
                n.length = 0;
                r.pending = Op::None;
                return true;
            }
            if (r.done)
                return fail(Op::Read);
            return false;
        }
        }
        return false;
    }

    bool deliverOne()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (auto& [id, handle] : handles) {
            if (handle->kind != Kind::Request)
                continue;
            auto request = std::static_pointer_cast<RequestHandle>(handle);
            if (request->closed || request->inCallback)
                continue;
            Notification n;
            if (!nextNotification(request, n))
                continue;
            if (!request->callback || !(request->mask & n.status))
                return true;
            request->inCallback = true;
            request->callbackThread = std::this_thread::get_id();
            const auto callback = request->callback;
            const auto context = request->context;
            lock.unlock();
            void* info = n.status == winhttp::CALLBACK_STATUS_REQUEST_ERROR ? &n.result : n.info;
            const std::uint32_t length =
                n.status == winhttp::CALLBACK_STATUS_REQUEST_ERROR ? std::uint32_t(sizeof n.result) : n.length;
            callback(request->id, context, n.status, info, length);
            lock.lock();
            request->inCallback = false;
            callbackDone.notify_all();
            return true;
        }
        return false;
    }

    // ---- the worker ---------------------------------------------------------------------------

    void release(const std::shared_ptr<RequestHandle>& request)
    {
        CURL* easy = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            easy = request->easy;
            request->easy = nullptr;
        }
        if (!easy)
            return;
        if (active.erase(easy))
            curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }

    void run()
    {
        for (;;) {
            std::vector<std::shared_ptr<RequestHandle>> adding, removing, unpausing;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping)
                    return;
                adding.swap(toAdd);
                removing.swap(toRemove);
                unpausing.swap(toUnpause);
            }
            for (auto& request : adding) {
                bool closed;
                CURL* easy;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    closed = request->closed;
                    easy = request->easy;
                }
                if (!easy)
                    continue;
                if (closed) {
                    release(request);
                    continue;
                }
                active.emplace(easy, request);
                curl_multi_add_handle(multi, easy);
            }
            for (auto& request : removing)
                release(request);
            for (auto& request : unpausing) {
                CURL* easy;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    easy = request->easy;
                }
                if (easy && active.count(easy))
                    curl_easy_pause(easy, CURLPAUSE_CONT);
            }

            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                auto it = active.find(message->easy_handle);
                if (it == active.end())
                    continue;
                auto request = it->second;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    request->done = true;
                    request->error = errorFromCurl(message->data.result, request->redirecting);
                }
                release(request);
            }

            int waitMs = 1000;
            {
                std::lock_guard<std::mutex> lock(mutex);
                const auto now = Clock::now();
                for (auto& [easy, request] : active) {
                    const int limit = request->session.timeouts.receive;
                    if (!request->requestSent || request->paused || request->done || limit <= 0)
                        continue;
                    const auto idle =
                        std::chrono::duration_cast<std::chrono::milliseconds>(now - request->lastActivity).count();
                    if (idle >= limit) {
                        request->done = true;
                        request->error = ERROR_WINHTTP_TIMEOUT;
                        toRemove.push_back(request);
                    } else {
                        waitMs = std::min<int>(waitMs, int(limit - idle));
                    }
                }
                if (!toRemove.empty())
                    waitMs = 0;
            }

            while (deliverOne()) {
            }

            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!toAdd.empty() || !toRemove.empty() || !toUnpause.empty())
                    waitMs = 0;
            }
            if (waitMs > 0)
                curl_multi_poll(multi, nullptr, 0, std::max(1, waitMs), nullptr);
        }
    }

    // ---- sending ------------------------------------------------------------------------------

    CURL* makeEasy(RequestHandle& r)
    {
        CURL* easy = curl_easy_init();
        if (!easy)
            return nullptr;
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, r.secure ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, r.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, r.session.agent.c_str());
        if (r.session.timeouts.connect > 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(r.session.timeouts.connect));
        switch (r.session.accessType) {
        case winhttp::ACCESS_TYPE_NO_PROXY: curl_easy_setopt(easy, CURLOPT_PROXY, ""); break;
        case winhttp::ACCESS_TYPE_NAMED_PROXY:
            curl_easy_setopt(easy, CURLOPT_PROXY, r.session.proxy.c_str());
            curl_easy_setopt(easy, CURLOPT_NOPROXY, r.session.proxyBypass.c_str());
            break;
        default: break;
        }
        if (!trustedRoots.empty()) {
            curl_blob blob{trustedRoots.data(), trustedRoots.size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }

        if (r.verb == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (r.verb == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (r.verb == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
        }
        if (!r.body.empty() || r.verb == "POST" || r.verb == "PUT") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        }

        if (r.slist) {
            curl_slist_free_all(r.slist);
            r.slist = nullptr;
        }
        bool accept = false;
        for (const auto& [name, value] : r.headers) {
            accept = accept || lower(name) == "accept";
            r.slist = curl_slist_append(r.slist, (name + ": " + value).c_str());
        }
        // WinHTTP sends neither curl's default Accept nor an Expect line.
        if (!accept)
            r.slist = curl_slist_append(r.slist, "Accept:");
        r.slist = curl_slist_append(r.slist, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r.slist);

        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::onPrereq);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &r);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
        return easy;
    }
};

namespace {

// Adds or merges request headers by WinHTTP's modifier rules.
std::uint32_t applyHeaders(HeaderList& list, const HeaderList& added, std::uint32_t modifiers)
{
    for (const auto& header : added) {
        const std::string& name = header.first;
        const std::string& value = header.second;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return lower(h.first) == lower(name); });
        if (modifiers & winhttp::ADDREQ_FLAG_REPLACE) {
            if (it != list.end())
                list.erase(it);
            if (!value.empty())
                list.emplace_back(name, value);
        } else if (modifiers & (winhttp::ADDREQ_FLAG_COALESCE_WITH_COMMA | winhttp::ADDREQ_FLAG_COALESCE_WITH_SEMICOLON)) {
            if (it != list.end())
                it->second += ((modifiers & winhttp::ADDREQ_FLAG_COALESCE_WITH_SEMICOLON) ? "; " : ", ") + value;
            else
                list.emplace_back(name, value);
        } else if ((modifiers & winhttp::ADDREQ_FLAG_ADD_IF_NEW) && it != list.end()) {
            return ERROR_WINHTTP_HEADER_ALREADY_EXISTS;
        } else {
            list.emplace_back(name, value);
        }
    }
    return 0;
}

const char* headerNameOf(std::uint32_t level)
{
    switch (level) {
    case winhttp::QUERY_CONTENT_TYPE: return "content-type";
    case winhttp::QUERY_CONTENT_LENGTH: return "content-length";
    case winhttp::QUERY_DATE: return "date";
    case winhttp::QUERY_CONTENT_ENCODING: return "content-encoding";
    case winhttp::QUERY_LOCATION: return "location";
    case winhttp::QUERY_SERVER: return "server";
    case winhttp::QUERY_TRANSFER_ENCODING: return "transfer-encoding";
    default: return nullptr;
    }
}

} // namespace

WinHttp& WinHttp::instance()
{
    static WinHttp service;
    return service;
}

WinHttp::WinHttp() : m_impl(std::make_unique<Impl>())
{
}

WinHttp::~WinHttp() = default;

HInternet WinHttp::open(const std::wstring& agent, std::uint32_t accessType, const wchar_t* proxy,
                        const wchar_t* proxyBypass, std::uint32_t flags)
{
    if (accessType != winhttp::ACCESS_TYPE_DEFAULT_PROXY && accessType != winhttp::ACCESS_TYPE_NO_PROXY &&
        accessType != winhttp::ACCESS_TYPE_NAMED_PROXY && accessType != winhttp::ACCESS_TYPE_AUTOMATIC_PROXY) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto session = std::make_shared<SessionHandle>();
    session->data.agent = toUtf8(agent);
    session->data.accessType = accessType;
    if (proxy)
        session->data.proxy = toUtf8(proxy);
    if (proxyBypass)
        session->data.proxyBypass = toUtf8(proxyBypass);
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->add(std::move(session));
}

HInternet WinHttp::connect(HInternet session, const std::wstring& host, std::uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto s = m_impl->find<SessionHandle>(session, Kind::Session);
    if (!s)
        return nullptr;
    if (host.empty()) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto c = std::make_shared<ConnectionHandle>();
    c->session = s->data;
    c->host = toUtf8(host);
    c->port = port;
    return m_impl->add(std::move(c));
}

HInternet WinHttp::openRequest(HInternet connection, const std::wstring& verb, const std::wstring& objectName,
                               const wchar_t* version, const wchar_t* referrer, const wchar_t* const* acceptTypes,
                               std::uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto c = m_impl->find<ConnectionHandle>(connection, Kind::Connection);
    if (!c)
        return nullptr;
    auto r = std::make_shared<RequestHandle>();
    r->owner = m_impl.get();
    r->session = c->session;
    r->verb = verb.empty() ? "GET" : toUtf8(verb);
    r->secure = (flags & winhttp::FLAG_SECURE) != 0;
    r->http10 = version && std::wstring(version) == L"HTTP/1.0";
    std::string host = c->host;
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    std::string object = toUtf8(objectName);
    if (object.empty() || object[0] != '/')
        object.insert(object.begin(), '/');
    r->url = std::string(r->secure ? "https://" : "http://") + host + ":" + std::to_string(c->port) + escapeForUrl(object);
    if (referrer && *referrer)
        r->headers.emplace_back("Referer", toUtf8(referrer));
    if (acceptTypes && *acceptTypes) {
        std::string accept;
        for (auto p = acceptTypes; *p; ++p)
            accept += (accept.empty() ? "" : ", ") + toUtf8(*p);
        r->headers.emplace_back("Accept", accept);
    }
    HInternet id = m_impl->add(r);
    r->id = id;
    return id;
}

WinHttpStatusCallback WinHttp::setStatusCallback(HInternet request, WinHttpStatusCallback callback,
                                                 std::uint32_t notificationFlags)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto r = m_impl->find<RequestHandle>(request, Kind::Request);
    if (!r)
        return reinterpret_cast<WinHttpStatusCallback>(-1);
    auto previous = r->callback;
    r->callback = callback;
    r->mask = notificationFlags;
    return previous;
}

bool WinHttp::setTimeouts(HInternet handle, int resolveMs, int connectMs, int sendMs, int receiveMs)
{
    if (resolveMs < -1 || connectMs < -1 || sendMs < -1 || receiveMs < -1) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const Timeouts t{connectMs < 0 ? 0 : connectMs, sendMs < 0 ? 0 : sendMs, receiveMs < 0 ? 0 : receiveMs};
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto it = m_impl->handles.find(handle);
    if (it == m_impl->handles.end()) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    switch (it->second->kind) {
    case Kind::Session: static_cast<SessionHandle&>(*it->second).data.timeouts = t; return true;
    case Kind::Connection: static_cast<ConnectionHandle&>(*it->second).session.timeouts = t; return true;
    case Kind::Request: {
        auto& r = static_cast<RequestHandle&>(*it->second);
        if (r.easy) {
            setLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return false;
        }
        r.session.timeouts = t;
        return true;
    }
    }
    return false;
}

bool WinHttp::addRequestHeaders(HInternet request, const std::wstring& headers, std::uint32_t modifiers)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto r = m_impl->find<RequestHandle>(request, Kind::Request);
    if (!r)
        return false;
    const HeaderList added = parseHeaderLines(headers);
    if (added.empty()) {
        setLastError(ERROR_WINHTTP_INVALID_HEADER);
        return false;
    }
    if (const auto code = applyHeaders(r->headers, added, modifiers)) {
        setLastError(code);
        return false;
    }
    return true;
}

bool WinHttp::sendRequest(HInternet request, const std::wstring& headers, const void* optional,
                          std::uint32_t optionalLength, std::uint32_t totalLength, std::uintptr_t context)
{
    if (totalLength != optionalLength || (optionalLength && !optional)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::shared_ptr<RequestHandle> r;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        r = m_impl->find<RequestHandle>(request, Kind::Request);
        if (!r)
            return false;
        if (r->easy || r->pending != Op::None || (r->started && !r->done)) {
            setLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return false;
        }
        if (!headers.empty()) {
            const HeaderList added = parseHeaderLines(headers);
            applyHeaders(r->headers, added, winhttp::ADDREQ_FLAG_ADD);
        }
        r->body.assign(static_cast<const char*>(optional), optionalLength);
        r->context = context;
        r->started = true;
        r->pending = Op::Send;
        r->requestSent = r->sendNotified = r->headersFinal = r->headersNotified = false;
        r->done = r->paused = r->redirecting = false;
        r->error = 0;
        r->status = 0;
        r->block.clear();
        r->response.clear();
        r->data.clear();
        r->dataOffset = 0;
        r->lastActivity = Clock::now();
        r->easy = m_impl->makeEasy(*r);
        if (!r->easy) {
            r->pending = Op::None;
            r->started = false;
            setLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        m_impl->toAdd.push_back(r);
    }
    m_impl->wake();
    return true;
}

bool WinHttp::receiveResponse(HInternet request)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        auto r = m_impl->find<RequestHandle>(request, Kind::Request);
        if (!r)
            return false;
        if (!r->sendNotified || r->headersNotified || r->pending != Op::None) {
            setLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return false;
        }
        r->pending = Op::Receive;
    }
    m_impl->wake();
    return true;
}

bool WinHttp::readData(HInternet request, void* buffer, std::uint32_t toRead)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        auto r = m_impl->find<RequestHandle>(request, Kind::Request);
        if (!r)
            return false;
        if (!buffer || toRead == 0) {
            setLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (!r->headersNotified || r->pending != Op::None) {
            setLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
            return false;
        }
        r->pending = Op::Read;
        r->readBuffer = buffer;
        r->readSize = toRead;
    }
    m_impl->wake();
    return true;
}

bool WinHttp::queryHeaders(HInternet request, std::uint32_t infoLevel, const wchar_t* name, void* buffer,
                           std::uint32_t* bufferLength, std::uint32_t* index)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto r = m_impl->find<RequestHandle>(request, Kind::Request);
    if (!r)
        return false;
    if (!bufferLength) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!r->headersNotified) {
        setLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return false;
    }
    if (infoLevel & winhttp::QUERY_FLAG_REQUEST_HEADERS) {
        setLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
        return false;
    }
    const std::uint32_t level = infoLevel & 0xFFFF;
    const bool number = (infoLevel & winhttp::QUERY_FLAG_NUMBER) != 0;
    const std::uint32_t wanted = index ? *index : 0;
    bool found = false;
    std::string value;
    switch (level) {
    case winhttp::QUERY_STATUS_CODE:
        value = std::to_string(r->status);
        found = wanted == 0;
        break;
    case winhttp::QUERY_STATUS_TEXT:
        value = r->reason;
        found = wanted == 0;
        break;
    case winhttp::QUERY_VERSION:
        value = r->version;
        found = wanted == 0;
        break;
    case winhttp::QUERY_RAW_HEADERS_CRLF:
        value = r->version + " " + std::to_string(r->status) + (r->reason.empty() ? "" : " " + r->reason) + "\r\n";
        for (const auto& [n, v] : r->response)
            value += n + ": " + v + "\r\n";
        value += "\r\n";
        found = wanted == 0;
        break;
    default: {
        std::string header;
        if (level == winhttp::QUERY_CUSTOM) {
            if (!name) {
                setLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            header = lower(toUtf8(name));
        } else if (const char* known = headerNameOf(level)) {
            header = known;
        } else {
            setLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
            return false;
        }
        std::uint32_t seen = 0;
        for (const auto& [n, v] : r->response) {
            if (lower(n) != header)
                continue;
            if (seen++ == wanted) {
                value = v;
                found = true;
                break;
            }
        }
        break;
    }
    }
    if (!found) {
        setLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
        return false;
    }
    if (number) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long parsed = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno == ERANGE || parsed > 0xFFFFFFFFull) {
            setLastError(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
            return false;
        }
        if (!buffer || *bufferLength < 4) {
            *bufferLength = 4;
            setLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        const auto v = static_cast<std::uint32_t>(parsed);
        std::memcpy(buffer, &v, 4);
        *bufferLength = 4;
    } else {
        const std::wstring text = fromLatin1(value);
        const auto needed = static_cast<std::uint32_t>((text.size() + 1) * sizeof(wchar_t));
        if (!buffer || *bufferLength < needed) {
            *bufferLength = needed;
            setLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        std::memcpy(buffer, text.c_str(), needed);
        *bufferLength = needed - std::uint32_t(sizeof(wchar_t));
    }
    if (index)
        ++*index;
    return true;
}

bool WinHttp::closeHandle(HInternet handle)
{
    std::shared_ptr<RequestHandle> r;
    Op pending = Op::None;
    WinHttpStatusCallback callback = nullptr;
    std::uint32_t mask = 0;
    std::uintptr_t context = 0;
    {
        std::unique_lock<std::mutex> lock(m_impl->mutex);
        auto it = m_impl->handles.find(handle);
        if (it == m_impl->handles.end()) {
            setLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        auto h = it->second;
        m_impl->handles.erase(it);
        if (h->kind != Kind::Request)
            return true;
        r = std::static_pointer_cast<RequestHandle>(h);
        r->closed = true;
        m_impl->callbackDone.wait(lock, [&] {
            return !r->inCallback || r->callbackThread == std::this_thread::get_id();
        });
        pending = r->pending;
        r->pending = Op::None;
        callback = r->callback;
        mask = r->mask;
        context = r->context;
        if (r->easy)
            m_impl->toRemove.push_back(r);
    }
    m_impl->wake();
    if (pending != Op::None && callback && (mask & winhttp::CALLBACK_STATUS_REQUEST_ERROR)) {
        WinHttpAsyncResult result{apiOf(pending), ERROR_WINHTTP_OPERATION_CANCELLED};
        callback(handle, context, winhttp::CALLBACK_STATUS_REQUEST_ERROR, &result, sizeof result);
    }
    return true;
}

void WinHttp::setTrustedRoots(const std::string& pem)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->trustedRoots = pem;
}

bool WinHttp::crackUrl(const std::wstring& url, WinHttpUrl& out)
{
    out = WinHttpUrl();
    const auto marker = url.find(L"://");
    if (marker == std::wstring::npos || marker == 0) {
        setLastError(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return false;
    }
    std::wstring scheme = url.substr(0, marker);
    std::wstring lowerScheme = scheme;
    for (auto& c : lowerScheme)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    if (lowerScheme == L"http") {
        out.scheme = winhttp::SCHEME_HTTP;
        out.port = 80;
    } else if (lowerScheme == L"https") {
        out.scheme = winhttp::SCHEME_HTTPS;
        out.port = 443;
    } else {
        setLastError(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return false;
    }
    out.schemeName = scheme;
    const auto start = marker + 3;
    auto end = url.find_first_of(L"/?#", start);
    if (end == std::wstring::npos)
        end = url.size();
    std::wstring authority = url.substr(start, end - start);
    if (const auto at = authority.rfind(L'@'); at != std::wstring::npos) {
        const std::wstring user = authority.substr(0, at);
        authority.erase(0, at + 1);
        const auto colon = user.find(L':');
        out.userName = user.substr(0, colon);
        if (colon != std::wstring::npos)
            out.password = user.substr(colon + 1);
    }
    std::wstring portText;
    if (!authority.empty() && authority[0] == L'[') {
        const auto close = authority.find(L']');
        if (close == std::wstring::npos) {
            setLastError(ERROR_WINHTTP_INVALID_URL);
            return false;
        }
        out.host = authority.substr(1, close - 1);
        const std::wstring rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != L':') {
                setLastError(ERROR_WINHTTP_INVALID_URL);
                return false;
            }
            portText = rest.substr(1);
        }
    } else {
        const auto colon = authority.find(L':');
        out.host = authority.substr(0, colon);
        if (colon != std::wstring::npos)
            portText = authority.substr(colon + 1);
    }
    bool hostOk = !out.host.empty();
    for (wchar_t c : out.host)
        hostOk = hostOk && c > L' ' && c != 0x7F;
    if (!hostOk) {
        setLastError(ERROR_WINHTTP_INVALID_URL);
        return false;
    }
    if (!portText.empty()) {
        unsigned long port = 0;
        for (wchar_t c : portText) {
            if (c < L'0' || c > L'9' || port > 65535) {
                setLastError(ERROR_WINHTTP_INVALID_URL);
                return false;
            }
            port = port * 10 + unsigned(c - L'0');
        }
        if (port == 0 || port > 65535) {
            setLastError(ERROR_WINHTTP_INVALID_URL);
            return false;
        }
        out.port = std::uint16_t(port);
    }
    const auto extra = url.find_first_of(L"?#", end);
    out.path = url.substr(end, (extra == std::wstring::npos ? url.size() : extra) - end);
    if (extra != std::wstring::npos)
        out.extraInfo = url.substr(extra);
    return true;
}

} // namespace orvo::platform
