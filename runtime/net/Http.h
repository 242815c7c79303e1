#pragma once
// HTTP GET and form POST over libcurl's multi interface, on the main thread.
//
// A request starts at once and never blocks: get() and postForm() hand the transfer to curl, which
// begins it (resolve, connect, send) without waiting.
// Answers arrive in poll(), which the player calls once per frame in its "answers" phase; poll()
// lets curl move every transfer along and then calls the callback of each finished request, in the
// order the requests finished. A callback is never called from inside get(), postForm() or cancel(),
// not even for an address that is refused straight away: that answer waits for the next poll().
//
// Only http and https addresses are fetched, and redirects (at most 5) are followed only to http and
// https. A status outside 200-299 is an error (the status and body are kept); a transport failure
// (connection refused, unknown host, timeout, refused address) has status 0 and curl's error text.
//
// The network can be switched off (the simulated device's reachability does that for the game's
// instance): while it is off every request fails as on a phone without a network, status 0 and
// NETWORK_DOWN, answered on the next poll(), and no connection is attempted, loopback included.
// Switching it off also fails the requests in flight; switching it on lets new requests through.
//
// Single threaded: every member must be called on the main thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt::net {

struct Response {
    // The HTTP status of the final answer, or 0 when no answer arrived.
    int status = 0;
    // The answer's body, byte for byte (may hold any bytes, NUL included).
    std::string body;
    // Empty on success; otherwise what went wrong ("HTTP 404", curl's text, ...).
    std::string error;

    bool ok() const { return error.empty() && status >= 200 && status <= 299; }
    // The body as raw bytes.
    std::vector<std::uint8_t> bytes() const { return {body.begin(), body.end()}; }
};

struct Options {
    // Milliseconds allowed to connect and for the whole transfer. 0 or less leaves curl's default:
    // 300 s to connect, no limit for the transfer.
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

using RequestId = std::uint64_t;
using Callback = std::function<void(const Response&)>;
// Form fields in the order they are sent; a name may repeat.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class Http {
public:
    // The error of a request made or in flight while the network is off.
    static constexpr const char* NETWORK_DOWN = "the network is down";

    // The instance the game uses (the player polls it).
    static Http& instance();

    Http();
    // Drops every outstanding request without calling back.
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a GET. The returned id (never 0) can cancel it. onDone may be empty.
    RequestId get(const std::string& url, Callback onDone, Options options = {});
    // Starts a POST of fields as application/x-www-form-urlencoded.
    RequestId postForm(const std::string& url, const FormFields& fields, Callback onDone,
                       Options options = {});

    // Forgets a request that has not been answered yet; its callback is never called afterwards,
    // also when cancel comes from another callback of the same poll(). False for an unknown id
    // or one already answered.
    bool cancel(RequestId id);
    // Cancels every outstanding request.
    void cancelAll();
    // Requests started and not yet answered or cancelled.
    std::size_t pending() const;
    // Transfers on the network and not yet finished: pending() without the answers already known
    // (refused addresses, requests failed by the network going off) that wait for the next poll.
    std::size_t inFlight() const { return active_.size(); }

    // Switches the network on or off (on at first). Off fails every transfer in flight at once
    // (their callbacks come on the next poll, in the order they were started) and every request
    // made until it is on again.
    void setNetworkUp(bool up);
    bool networkUp() const { return networkUp_; }

    // Moves the transfers along and calls back every finished one, in completion order. Requests
    // started from a callback are answered on a later poll. A nested call from a callback does nothing.
    void poll();

    // The form body postForm sends: name=value pairs joined by '&', every byte except the
    // unreserved ones (A-Z a-z 0-9 - . _ ~) written as %XX.
    static std::string encodeForm(const FormFields& fields);

private:
    struct Request;
    struct Finished {
        RequestId id;
        Callback callback;
        Response response;
    };

    RequestId start(const std::string& method, const std::string& url, std::string postBody, bool isPost,
                     Callback onDone, const Options& options);
    void refuse(RequestId id, const std::string& method, const std::string& url, const std::string& why,
                Callback onDone);
    void collectFinished();
    void release(Request& request);

    void* multi_ = nullptr;  // CURLM*, kept opaque so this header does not pull in curl
    bool triedCurl_ = false;  // libcurl is loaded with the first request
    RequestId nextId_ = 1;
    std::unordered_map<RequestId, std::unique_ptr<Request>> active_;
    std::unordered_map<void*, RequestId> byHandle_;  // CURL* -> request, for finished transfers
    // Answers known before any transfer ran (refused addresses); moved to ready_ by the next poll.
    std::deque<Finished> deferred_;
    // Answers of the poll in progress, in completion order, not yet handed to their callbacks.
    std::deque<Finished> ready_;
    bool polling_ = false;
    bool networkUp_ = true;
};

}  // namespace rt::net
