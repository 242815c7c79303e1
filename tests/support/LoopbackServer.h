#pragma once
// A scripted HTTP server on 127.0.0.1 for tests (cpp-httplib on its own thread).
//
//   testsupport::LoopbackServer server;                  // listening on a free port when constructed
//   server.on("GET", "/hello", testsupport::Reply::text("hi"));
//   server.on("POST", "/save", [](const testsupport::RecordedRequest& r) {
//       return testsupport::Reply::json(R"({"ok":true,"name":")" + r.formValue("name") + R"("})");
//   });
//   http.get(server.url("hello"), ...);                  // "http://127.0.0.1:<port>/hello"
//   ... poll until answered ...
//   EXPECT_EQ(server.requests().size(), 1u);
//
// Routes match the method and the path (without the query) exactly; the last route registered for
// a (method, path) wins, and an unknown one answers 404 "no route". Every request is recorded when it
// arrives, before its handler runs. Handlers run on the server's threads: keep them to building a
// reply (they may read captured state guarded by the test). A Reply's delay is slept on the server's
// thread before answering, to test client timeouts; the destructor cuts such delays short and stops
// the server. Connections are closed after every answer, so stopping never waits on idle clients.
// Paths are matched as the client sent them (percent-escapes are not decoded).
//
// A service that puts its operation in the query (the publisher's "index.php?r=getAuth/index&key=..")
// is scripted with onQueryRoute(method, path, "r", "getAuth/index", handler): such routes are tried
// first, by the decoded value of that parameter. holdReplies() keeps every answer back (the request
// is recorded at once) until releaseReplies(), to give a client a silent service for as long as a
// test needs; held answers are made at release, from the routes scripted by then.
//
// Builds against Debian's compiled cpp-httplib: link with pkg-config's cpp-httplib (-lcpp-httplib).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using Params = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
    std::string method;       // "GET", "POST", ...
    std::string path;         // "/hello", without the query, percent-escapes as sent
    std::string target;       // the request target exactly as sent ("/index.php?r=a&b=%20")
    std::string rawQuery;     // the part after "?", percent-escapes as sent
    Params query;             // decoded query parameters, in order
    Params form;              // decoded application/x-www-form-urlencoded body fields, in order
    Params headers;           // header names and values as received
    std::string body;         // the raw body

    // The first value of a query parameter, form field or header (header names ignore case);
    // empty when absent.
    std::string queryValue(const std::string& name) const;
    std::string formValue(const std::string& name) const;
    std::string header(const std::string& name) const;
    bool hasQuery(const std::string& name) const;
    bool hasForm(const std::string& name) const;
};

// What a route answers.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    int delayMs = 0;  // the server waits this long before answering
    Params headers;   // extra headers, e.g. {"Location", "..."}

    static Reply text(std::string body, int status = 200);
    static Reply json(std::string body, int status = 200);
    static Reply bytes(std::string body, std::string contentType = "application/octet-stream");
    static Reply bytes(const std::vector<std::uint8_t>& body, std::string contentType = "application/octet-stream");
    // An empty answer with only a status.
    static Reply empty(int status);
    // A redirect to an absolute or relative address.
    static Reply redirect(std::string location, int code = 302);

    Reply& withDelay(int ms) { delayMs = ms; return *this; }
    Reply& withHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

class LoopbackServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Binds 127.0.0.1 on a free port (or on `port` when it is not 0) and starts serving; throws if
    // it cannot.
    explicit LoopbackServer(int port = 0);
    // Cuts pending delays short, stops the server and joins its thread.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Scripts a route: method ("GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS") and exact path.
    void on(const std::string& method, const std::string& path, Handler handler);
    void on(const std::string& method, const std::string& path, Reply reply);
    // A route chosen by the decoded value of one query parameter, on that path.
    void onQueryRoute(const std::string& method, const std::string& path, const std::string& param,
                      const std::string& value, Handler handler);
    // Called on the server's thread with each request as it is recorded (printing, counting).
    void onRequest(std::function<void(const RecordedRequest&)> observer);

    // Answers wait (the requests are recorded) until releaseReplies(); the destructor releases them.
    void holdReplies();
    void releaseReplies();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;
    // baseUrl() followed by path (a leading '/' is dropped): url("a/b?x=1").
    std::string url(const std::string& path) const;

    // Copies of the requests received so far, in arrival order.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    std::size_t requestCount() const;
    void clearRequests();

private:
    struct Impl;
    Reply handle(const RecordedRequest& request);

    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    bool held_ = false;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    struct QueryRoute {
        std::string method, path, param, value;
        Handler handler;
    };
    std::vector<QueryRoute> queryRoutes_;
    std::function<void(const RecordedRequest&)> observer_;
    std::vector<RecordedRequest> requests_;
};

// A loopback port where nothing listens, for "connection refused": the port stays bound (without
// listening) while this object lives, so no other program can take it and connecting is refused.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;

private:
    int fd_ = -1;
    int port_ = 0;
};

// Decodes %XX escapes and '+' (as a space) of a query string or form body component.
std::string urlDecode(const std::string& text);
// Splits "a=1&b=2" into decoded pairs, in order.
Params parseParams(const std::string& text);

}  // namespace testsupport
