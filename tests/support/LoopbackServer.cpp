/*
 * Runs an httplib server on its own thread and answers requests from routes that a test may change
 * meanwhile. The serve lambda turns a request into a RecordedRequest, stores it, calls the
 * observer, waits while answers are held, gets a Reply from handle(), sits out its delay and fills
 * the response. One mutex guards the routes, the observer, the records and the held and stopped
 * flags, and it is free again before an observer or handler runs. One condition variable wakes
 * waiting requests for both release and shutdown. ClosedPort stands apart and needs no server.
 */
#include "support/LoopbackServer.h"

// Debian's cpp-httplib is a compiled library: its classes must be seen with the options it was
// built with (they change the layout of httplib::Request), whether or not the build passes them.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <stdexcept>

namespace testsupport {
namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// With duplicates the earliest pair wins: for "a=1&a=2", "a" gives "1". An absent name and an
// empty value both give an empty string; contains() tells them apart.
std::string firstValue(const Params& params, const std::string& name) {
    for (const auto& [n, v] : params)
        if (n == name) return v;
    return {};
}

bool contains(const Params& params, const std::string& name) {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

// Returns 0 to 15, or -1 for a character that is no hex digit, which urlDecode uses to leave a
// malformed escape as it is.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string loopbackUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// httplib adds the connection's addresses to the headers; they were not sent by the client.
bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

// Malformed or cut-off escapes are copied through unchanged, so "100%" and "%zz" come out as they
// went in. "%2B" becomes 2 * 16 + 11 = 43, a '+', and is not turned into a space because decoded
// output is not scanned again.
std::string urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            // Skips the two digits; the loop's own increment steps past the '%'.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits on '&' and '=' before decoding, so an escaped "%26" or "%3D" stays inside its name or
// value. Each part is cut at its first '=': "a=b=c" gives "a" and "b=c", and "flag" alone gives
// "flag" with an empty value. Empty parts, as in "a=1&&b=2", are skipped.
Params parseParams(const std::string& text) {
    Params out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (!part.empty()) {
            std::size_t eq = part.find('=');
            if (eq == std::string::npos)
                out.emplace_back(urlDecode(part), std::string());
            else
                out.emplace_back(urlDecode(part.substr(0, eq)), urlDecode(part.substr(eq + 1)));
        }
        // When the last part ended at text.size(), this moves start beyond it and ends the loop.
        start = end + 1;
    }
    return out;
}

std::string RecordedRequest::queryValue(const std::string& name) const { return firstValue(query, name); }
std::string RecordedRequest::formValue(const std::string& name) const { return firstValue(form, name); }
bool RecordedRequest::hasQuery(const std::string& name) const { return contains(query, name); }
bool RecordedRequest::hasForm(const std::string& name) const { return contains(form, name); }

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (equalsIgnoreCase(n, name)) return v;
    return {};
}

Reply Reply::text(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::json(std::string body, int status) {
    Reply r = text(std::move(body), status);
    r.contentType = "application/json";
    return r;
}

Reply Reply::bytes(std::string body, std::string contentType) {
    Reply r = text(std::move(body));
    r.contentType = std::move(contentType);
    return r;
}

// The bytes are copied one to one into a string, which may hold zeros because its length is kept
// separately.
Reply Reply::bytes(const std::vector<std::uint8_t>& body, std::string contentType) {
    return bytes(std::string(body.begin(), body.end()), std::move(contentType));
}

// The default text content type stays set although the body is empty.
Reply Reply::empty(int status) { return text({}, status); }

Reply Reply::redirect(std::string location, int code) {
    Reply r = empty(code);
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// Keeps httplib out of the header, so that files including it need none of the options defined
// above. The destructor has to be defined after this struct, where unique_ptr can see the complete
// type.
struct LoopbackServer::Impl {
    httplib::Server server;
};

LoopbackServer::LoopbackServer(int port) : impl_(std::make_unique<Impl>()) {
    // A client that gives up (a timeout test) leaves the server writing to a closed socket; that
    // must not kill the test program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    auto& server = impl_->server;
    // One request per connection: the client sees "Connection: close", so no idle keep-alive
    // connection holds up stop().
    server.set_keep_alive_max_count(1);

    // Runs on httplib's worker threads, possibly several at once, so shared members are touched
    // under mutex_.
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        const std::size_t q = req.target.find('?');
        r.target = req.target;
        // Without a '?', q is npos and substr takes the whole target.
        r.path = req.target.substr(0, q);
        if (q != std::string::npos) {
            r.rawQuery = req.target.substr(q + 1);
            r.query = parseParams(r.rawQuery);
        }
        for (const auto& [name, value] : req.headers)
            if (!isPseudoHeader(name)) r.headers.emplace_back(name, value);
        r.body = req.body;
        const std::string type = r.header("Content-Type");
        // A prefix test, so a content type followed by "; charset=UTF-8" still counts as a form.
        if (type.rfind("application/x-www-form-urlencoded", 0) == 0) r.form = parseParams(req.body);
        std::function<void(const RecordedRequest&)> observer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
            // The observer is copied out and called after the lock is gone, so it may call
            // requests() or on() without deadlocking on the non-recursive mutex.
            observer = observer_;
        }
        if (observer) observer(r);
        // Answers go out uncompressed: the library would brotli-compress them for a client that
        // accepts it, which costs this thread seconds for an answer of megabytes (a hostile page)
        // and holds the client's download far longer than the service it plays would. The request
        // object is the library's own, non-const one, handed to handlers as const.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        {
            // Held answers are made at release, from the routes as they are then.
            std::unique_lock<std::mutex> lock(mutex_);
            // Shutdown ends this wait too; otherwise a held request would keep its worker busy and
            // the destructor's join would not return.
            stopping_.wait(lock, [this] { return stopped_ || !held_; });
        }
        Reply reply = handle(r);
        if (reply.delayMs > 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            // releaseReplies() notifies this wait as well, but the predicate looks at stopped_
            // alone, so a release does not shorten a delay.
            stopping_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped_; });
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        res.set_content(reply.body, reply.contentType);
    };
    // The pattern matches every path, which leaves the choice of route, and the 404, to handle().
    const std::string any = ".*";
    server.Get(any, serve);
    server.Post(any, serve);
    server.Put(any, serve);
    server.Patch(any, serve);
    server.Delete(any, serve);
    server.Options(any, serve);

    if (port > 0)
        port_ = server.bind_to_port("127.0.0.1", port) ? port : -1;
    else
        port_ = server.bind_to_any_port("127.0.0.1");
    // Covers the -1 of either bind. Throwing here is before the thread starts, so no running
    // thread is left behind.
    if (port_ <= 0) throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // The socket already accepts connections (they wait in its backlog); wait for the accept loop
    // only so that stop() in the destructor is certain to end it.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before stop() and join(), so that requests waiting in serve wake up and their
        // workers can finish.
        stopped_ = true;
    }
    stopping_.notify_all();
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
}

// Picks the handler under the lock but calls a copy without it, so a handler may read the records
// or script new routes while it runs.
Reply LoopbackServer::handle(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The loop runs on after a match, so when several query routes fit one request, the one
        // latest in the vector is used. A parameter must be present to match, even where the
        // route's value is empty.
        for (const auto& route : queryRoutes_)
            if (route.method == request.method && route.path == request.path &&
                request.hasQuery(route.param) && request.queryValue(route.param) == route.value)
                handler = route.handler;
        auto it = routes_.find({request.method, request.path});
        if (!handler && it != routes_.end()) handler = it->second;
    }
    if (!handler) return Reply::text("no route", 404);
    // An exception becomes a 500 answer carrying its message, so the test's client sees what went
    // wrong in the handler.
    try {
        return handler(request);
    } catch (const std::exception& e) {
        return Reply::text(std::string("handler threw: ") + e.what(), 500);
    } catch (...) {
        return Reply::text("handler threw", 500);
    }
}

void LoopbackServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[{method, path}] = std::move(handler);
}

void LoopbackServer::on(const std::string& method, const std::string& path, Reply reply) {
    // Each request gets its own copy of the reply. The lock is left to the other overload; taking
    // it here as well would deadlock.
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackServer::onQueryRoute(const std::string& method, const std::string& path, const std::string& param,
                                  const std::string& value, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The last route registered for the same (method, path, param, value) wins.
    std::erase_if(queryRoutes_, [&](const QueryRoute& r) {
        return r.method == method && r.path == path && r.param == param && r.value == value;
    });
    // Appending also moves a replaced route to the end, where handle() prefers it over other
    // matching query routes.
    queryRoutes_.push_back({method, path, param, value, std::move(handler)});
}

void LoopbackServer::onRequest(std::function<void(const RecordedRequest&)> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

// Requests already past the wait in serve, for instance those in their delay, are not held back.
void LoopbackServer::holdReplies() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void LoopbackServer::releaseReplies() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    // Several workers may be waiting, so all are woken.
    stopping_.notify_all();
}

std::string LoopbackServer::baseUrl() const { return loopbackUrl(port_); }

std::string LoopbackServer::url(const std::string& path) const {
    return baseUrl() + (path.rfind('/', 0) == 0 ? path.substr(1) : path);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Compares the path without its query, so "/index.php" finds requests to it whatever their
// parameters.
std::vector<RecordedRequest> LoopbackServer::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

std::size_t LoopbackServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// A request still held was recorded on arrival, so it is dropped here too and does not reappear
// when answered.
void LoopbackServer::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

ClosedPort::ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) throw std::runtime_error("ClosedPort: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // The destructor does not run when a constructor throws, so the failure branch closes the
    // socket itself.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd_);
        throw std::runtime_error("ClosedPort: cannot bind 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
}

std::string ClosedPort::baseUrl() const { return loopbackUrl(port_); }

}  // namespace testsupport
