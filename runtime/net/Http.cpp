#include "runtime/net/Http.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/net/CurlApi.h"

namespace rt::net {
namespace {

constexpr std::string_view kLog = "[Http] ";
// An answer larger than this is cut off and reported as an error, so a runaway server cannot
// exhaust memory.
constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;
constexpr long kMaxRedirects = 5;

// libcurl, for the code that runs only once a request was started (so the library is loaded).
const Curl& api() { return *curl(); }

// An address as a debug line shows it. Query values may be identifiers (a device id, a game key)
// and are left out; only the names show, and the value of "r", which names a service's route.
// Addresses may also carry parts of a service's answers (picture and redirect addresses), so the
// rest is quoted as outside text, like the error texts, which may quote the server.
std::string shortUrl(const std::string& url) {
    const std::size_t q = url.find('?');
    if (q == std::string::npos) return quoteOutside(url);
    std::string shown = url.substr(0, q + 1);
    const std::size_t hash = url.find('#', q);
    const std::string query = url.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
    std::size_t start = 0;
    while (start <= query.size() && shown.size() < 400) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (start > 0) shown += '&';
        if (eq == std::string::npos || pair.compare(0, eq, "r") == 0)
            shown += pair;
        else
            shown += pair.substr(0, eq) + "=...";
        start = end + 1;
    }
    return quoteOutside(shown);
}

// The scheme of an absolute address, lower-cased (RFC 3986: a letter, then letters, digits,
// '+', '-' or '.', then ':'), or empty when the address does not start with one.
std::string schemeOf(const std::string& url) {
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

// Why an address may not be fetched, or empty when it may.
std::string checkUrl(const std::string& url) {
    if (url.find('\0') != std::string::npos) return "malformed address (contains a NUL byte)";
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return "malformed address (no scheme; only http and https addresses are allowed)";
    if (scheme != "http" && scheme != "https")
        return "only http and https addresses are allowed (scheme \"" + scheme + "\")";
    CURLU* parsed = api().curl_url();
    if (!parsed) return "out of memory";
    CURLUcode rc = api().curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    api().curl_url_cleanup(parsed);
    if (rc != CURLUE_OK) {
#if LIBCURL_VERSION_NUM >= 0x075000
        return std::string("malformed address (") + api().curl_url_strerror(rc) + ")";
#else
        return "malformed address (curl URL error " + std::to_string(int(rc)) + ")";
#endif
    }
    return {};
}

// Restricts a handle to http and https, for the first request and for every redirect.
bool restrictProtocols(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075500
    return api().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           api().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    const long allowed = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return api().curl_easy_setopt(easy, CURLOPT_PROTOCOLS, allowed) == CURLE_OK &&
           api().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, allowed) == CURLE_OK;
#endif
}

std::string trimmed(const char* text) {
    std::string s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

}  // namespace

struct Http::Request {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string method;
    std::string url;
    Callback callback;
    std::string postBody;  // curl reads the POST body from here during the transfer
    std::string body;      // the answer as it arrives
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Request() {
        if (easy) api().curl_easy_cleanup(easy);
        if (headers) api().curl_slist_free_all(headers);
    }

    // curl's write callback: appends the bytes, or stops the transfer past the size limit.
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Request*>(user);
        const size_t n = size * count;
        if (n > kMaxBodyBytes - std::min(self->body.size(), kMaxBodyBytes)) {
            self->tooLarge = true;
            return 0;  // any other count than n makes curl fail with CURLE_WRITE_ERROR
        }
        try {
            self->body.append(data, n);
        } catch (...) {
            return 0;
        }
        return n;
    }
};

Http& Http::instance() {
    static Http http;
    return http;
}

// libcurl is loaded with the first request, not here: the singleton exists from the first frame on.
Http::Http() = default;

Http::~Http() {
    cancelAll();
    if (multi_) api().curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

RequestId Http::get(const std::string& url, Callback onDone, Options options) {
    return start("GET", url, {}, false, std::move(onDone), options);
}

RequestId Http::postForm(const std::string& url, const FormFields& fields, Callback onDone, Options options) {
    return start("POST", url, encodeForm(fields), true, std::move(onDone), options);
}

std::string Http::encodeForm(const FormFields& fields) {
    // Since curl 7.82 curl_easy_escape ignores its handle, and before that it only used it for
    // character set conversion on non-ASCII systems, so no handle is needed.
    const Curl* c = curl();
    auto escape = [c](const std::string& text) {
        if (text.empty() || !c) return std::string();
        if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::string();
        char* escaped = c->curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
        if (!escaped) return std::string();
        std::string out(escaped);
        c->curl_free(escaped);
        return out;
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += escape(name);
        body += '=';
        body += escape(value);
    }
    return body;
}

RequestId Http::start(const std::string& method, const std::string& url, std::string postBody, bool isPost,
                      Callback onDone, const Options& options) {
    const RequestId id = nextId_++;
    // Checked first: an offline device does not even load the library.
    if (!networkUp_) {
        refuse(id, method, url, NETWORK_DOWN, std::move(onDone));
        return id;
    }
    if (!multi_ && !triedCurl_) {
        triedCurl_ = true;
        if (const Curl* c = curl()) multi_ = c->curl_multi_init();
        if (!multi_) log(kLog, "curl could not be initialised; every request will fail");
    }
    if (!multi_) {
        refuse(id, method, url, "HTTP is not available (curl failed to initialise)", std::move(onDone));
        return id;
    }
    if (std::string why = checkUrl(url); !why.empty()) {
        refuse(id, method, url, why, std::move(onDone));
        return id;
    }

    auto request = std::make_unique<Request>();
    Request& r = *request;
    r.id = id;
    r.method = method;
    r.url = url;
    r.callback = std::move(onDone);
    r.postBody = std::move(postBody);
    r.easy = api().curl_easy_init();
    if (!r.easy || !restrictProtocols(r.easy)) {
        refuse(id, method, url, "could not set up the transfer", std::move(r.callback));
        return id;
    }

    CURL* easy = r.easy;
    api().curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    api().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    api().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    api().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(0L, options.connectTimeoutMs));
    api().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(0L, options.totalTimeoutMs));
    // No signals: curl must not use alarm() for timeouts in a program with other threads.
    api().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Accept every content encoding curl can decode; the body handed back is decoded.
    api().curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    api().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::onData);
    api().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    api().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
    if (isPost) {
        r.headers = api().curl_slist_append(r.headers, "Content-Type: application/x-www-form-urlencoded");
        // Send the body at once instead of waiting for a "100 Continue" first.
        if (r.headers) {
            if (curl_slist* more = api().curl_slist_append(r.headers, "Expect:")) r.headers = more;
        }
        api().curl_easy_setopt(easy, CURLOPT_POST, 1L);
        api().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.postBody.size()));
        api().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.postBody.data());
        if (r.headers) api().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r.headers);
    } else {
        api().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    auto* multi = static_cast<CURLM*>(multi_);
    if (api().curl_multi_add_handle(multi, easy) != CURLM_OK) {
        refuse(id, method, url, "could not start the transfer", std::move(r.callback));
        return id;
    }
    byHandle_[easy] = id;
    active_[id] = std::move(request);
    // Let curl begin (resolve, connect, send) right away; it never blocks here. Whatever finishes
    // is only collected and answered by poll().
    int running = 0;
    api().curl_multi_perform(multi, &running);
    return id;
}

void Http::refuse(RequestId id, const std::string& method, const std::string& url, const std::string& why,
                  Callback onDone) {
    log(kLog, "refused " + method + " " + shortUrl(url) + ": " + quoteOutside(why));
    Finished f{id, std::move(onDone), Response{}};
    f.response.error = why;
    deferred_.push_back(std::move(f));
}

void Http::release(Request& request) {
    // Take ownership out of the tables first, so a callback destroyed here may safely call back in.
    std::unique_ptr<Request> owned;
    if (auto it = active_.find(request.id); it != active_.end()) {
        owned = std::move(it->second);
        active_.erase(it);
    }
    if (request.easy) {
        byHandle_.erase(request.easy);
        if (multi_) api().curl_multi_remove_handle(static_cast<CURLM*>(multi_), request.easy);
    }
}

void Http::collectFinished() {
    auto* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (CURLMsg* msg = api().curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message is invalid once its handle leaves the multi handle: read it first.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        auto found = byHandle_.find(easy);
        if (found == byHandle_.end()) continue;
        auto it = active_.find(found->second);
        if (it == active_.end()) continue;
        Request& r = *it->second;

        Finished f{r.id, std::move(r.callback), Response{}};
        Response& resp = f.response;
        if (code != CURLE_OK) {
            if (r.tooLarge)
                resp.error = "answer larger than " + std::to_string(kMaxBodyBytes) + " bytes";
            else if (r.errorBuffer[0])
                resp.error = trimmed(r.errorBuffer);
            else
                resp.error = api().curl_easy_strerror(code);
            if (resp.error.empty()) resp.error = "transfer failed (curl code " + std::to_string(int(code)) + ")";
        } else {
            long status = 0;
            api().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            resp.status = static_cast<int>(std::clamp(status, 0L, 999L));
            resp.body = std::move(r.body);
            if (resp.status < 200 || resp.status > 299) resp.error = "HTTP " + std::to_string(resp.status);
        }
        if (!resp.error.empty()) log(kLog, r.method + " " + shortUrl(r.url) + " failed: " + quoteOutside(resp.error));
        release(r);
        ready_.push_back(std::move(f));
    }
}

void Http::poll() {
    if (polling_) return;
    polling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};

    while (!deferred_.empty()) {
        ready_.push_back(std::move(deferred_.front()));
        deferred_.pop_front();
    }
    if (multi_ && !active_.empty()) {
        int running = 0;
        api().curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        collectFinished();
    }
    // One at a time from the member queue, so a callback can still cancel the ones after it.
    while (!ready_.empty()) {
        Finished f = std::move(ready_.front());
        ready_.pop_front();
        if (f.callback) guarded("[Http] ", "an answer callback", [&] { f.callback(f.response); });
    }
}

bool Http::cancel(RequestId id) {
    if (auto it = active_.find(id); it != active_.end()) {
        release(*it->second);
        return true;
    }
    for (auto* queue : {&deferred_, &ready_}) {
        auto it = std::find_if(queue->begin(), queue->end(), [id](const Finished& f) { return f.id == id; });
        if (it != queue->end()) {
            Finished dropped = std::move(*it);
            queue->erase(it);
            return true;
        }
    }
    return false;
}

void Http::cancelAll() {
    // Empty the tables before anything is destroyed, so destructors that call back in see none.
    auto active = std::move(active_);
    active_.clear();
    byHandle_.clear();
    auto deferred = std::move(deferred_);
    deferred_.clear();
    auto ready = std::move(ready_);
    ready_.clear();
    for (auto& [id, request] : active)
        if (multi_ && request->easy) api().curl_multi_remove_handle(static_cast<CURLM*>(multi_), request->easy);
}

void Http::setNetworkUp(bool up) {
    if (up == networkUp_) return;
    networkUp_ = up;
    if (up) return;
    // Every transfer on the wire stops here, in the order the requests were made; their answers are
    // known now and handed out by the next poll, like a refusal.
    std::vector<RequestId> ids;
    ids.reserve(active_.size());
    for (const auto& [id, request] : active_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (RequestId id : ids) {
        auto it = active_.find(id);
        if (it == active_.end()) continue;
        Request& r = *it->second;
        log(kLog, r.method + " " + shortUrl(r.url) + " failed: " + NETWORK_DOWN);
        Finished f{id, std::move(r.callback), Response{}};
        f.response.error = NETWORK_DOWN;
        release(r);
        deferred_.push_back(std::move(f));
    }
}

std::size_t Http::pending() const { return active_.size() + deferred_.size() + ready_.size(); }

}  // namespace rt::net
