// rt::net::Http against the loopback server: answers, errors, refused addresses, cancelling, forms.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/PollUntil.h"
#include "runtime/core/Log.h"
#include "runtime/net/Http.h"
#include "support/LoopbackServer.h"

using rt::net::FormFields;
using rt::net::Http;
using rt::net::Options;
using rt::net::RequestId;
using rt::net::Response;
using testsupport::ClosedPort;
using testsupport::LoopbackServer;
using testsupport::Reply;

namespace {

// A failed request can leave status at 0, which says little about whether it was answered. The
// separate counter tells "no answer yet" from "answered with a failure", and a value above 1 shows
// a callback run twice.
struct Answer {
    int calls = 0;
    Response response;
};

// The callback holds a reference to the Answer, so the Answer has to stay alive until the request
// is answered, cancelled or dropped with its Http. The response is copied so that a test can look
// at it after the callback has returned.
rt::net::Callback record(Answer& a) {
    return [&a](const Response& r) {
        ++a.calls;
        a.response = r;
    };
}

// Keeps calling poll(), since that is where callbacks run, and stops at the first answer of either
// kind. A duplicate callback in a later poll would go unseen here, so tests that care poll on
// afterwards.
bool waitFor(Http& http, const Answer& a) {
    return nettest::pollUntil([&] { http.poll(); }, [&] { return a.calls > 0; });
}

// Holds a NUL at index 0 and the bytes from 128 up, so a body cut at the first NUL or altered as
// text no longer compares equal.
std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// One mebibyte of position-dependent bytes: byte 1 is 7919 >> 3 = 989, of which the low eight
// bits, 221, are kept. The pattern repeats every 2048 bytes, so a lost block shows up through the
// length rather than the contents.
std::string bigBody() {
    std::string s(1 << 20, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7919u) >> 3);
    return s;
}

}  // namespace

// An HTTP error status is still an answer: it keeps its status and body, and only the error text
// "HTTP nnn" turns ok() false.
TEST(Http, GetAnswers) {
    LoopbackServer server;
    server.on("GET", "/text", Reply::text("hello, teeth"));
    server.on("GET", "/bytes", Reply::bytes(allByteValues()));
    server.on("GET", "/big", Reply::bytes(bigBody()));
    server.on("GET", "/empty", Reply::empty(204));
    server.on("GET", "/missing", Reply::text("not here", 404));
    server.on("GET", "/broken", Reply::text("oops", 500));

    struct Case {
        std::string path;
        int status;
        std::string body;
        std::string error;
    };
    // The query in the first row takes no part in choosing the route, which is registered as
    // "/text". The last row has no route at all and gets the server's own 404.
    const std::vector<Case> cases = {
        {"text?x=1", 200, "hello, teeth", ""},
        {"bytes", 200, allByteValues(), ""},
        {"big", 200, bigBody(), ""},
        {"empty", 204, "", ""},
        {"missing", 404, "not here", "HTTP 404"},
        {"broken", 500, "oops", "HTTP 500"},
        {"no/such/route", 404, "no route", "HTTP 404"},
    };
    Http http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Answer a;
        const RequestId id = http.get(server.url(c.path), record(a));
        EXPECT_NE(id, 0u);
        ASSERT_TRUE(waitFor(http, a));
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.response.status, c.status);
        EXPECT_EQ(a.response.body, c.body);
        EXPECT_EQ(a.response.error, c.error);
        // Success hangs on the error text and not on the body, so the 204 with its empty body
        // counts as ok.
        EXPECT_EQ(a.response.ok(), c.error.empty());
        EXPECT_EQ(http.pending(), 0u);
    }
    Answer bytes;
    http.get(server.url("bytes"), record(bytes));
    ASSERT_TRUE(waitFor(http, bytes));
    const auto raw = bytes.response.bytes();
    ASSERT_EQ(raw.size(), 256u);
    // Comparing with an int also pins the element type: with signed elements, byte 128 would read
    // as -128 and fail.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(raw[i], i);

    // Exactly one recorded request means that the client neither repeated it nor dropped the query
    // on the way.
    const auto seen = server.requestsTo("/text");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].queryValue("x"), "1");
}

// Without an HTTP response there is no status to report, so status stays 0 and the error text is
// the only sign of what happened.
TEST(Http, TransportFailuresAreErrorsWithStatusZero) {
    LoopbackServer server;
    server.on("GET", "/slow", Reply::text("late").withDelay(5000));
    ClosedPort closed;
    struct Case {
        std::string name;
        std::string url;
        Options options;
        std::string errorFragment;  // part of curl's text, empty when it may vary
    };
    // The 150 ms limit runs out long before the server's 5000 ms delay, so the timeout row cannot
    // be answered by mistake. Names under .invalid are reserved and never resolve.
    const std::vector<Case> cases = {
        {"connection refused", closed.baseUrl() + "x", {}, ""},
        {"timeout", server.url("slow"), {1000, 150}, "timed out"},
        {"unknown host", "http://no-such-host.invalid/", {1000, 1000}, ""},
    };
    Http http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a;
        http.get(c.url, record(a), c.options);
        ASSERT_TRUE(waitFor(http, a));
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.response.status, 0);
        EXPECT_FALSE(a.response.ok());
        EXPECT_FALSE(a.response.error.empty());
        // An empty fragment is found at position 0 of any string, so rows without one pass here
        // and rely on the check for a non-empty error above.
        EXPECT_NE(a.response.error.find(c.errorFragment), std::string::npos) << a.response.error;
    }
}

TEST(Http, RedirectsAtMostFiveAndOnlyToHttp) {
    LoopbackServer server;
    server.on("GET", "/r/0", Reply::text("landed"));
    // Each route points to the one below, so the number in the path is the number of hops: /r/5
    // reaches /r/0 after five redirects and is accepted, while /r/6 needs a sixth and fails.
    for (int i = 1; i <= 6; ++i)
        server.on("GET", "/r/" + std::to_string(i), Reply::redirect("/r/" + std::to_string(i - 1)));
    // The first address is plain http and passes the check made on request, so these two routes
    // exercise the rule for redirect targets.
    server.on("GET", "/tofile", Reply::redirect("file:///etc/passwd"));
    server.on("GET", "/toftp", Reply::redirect("ftp://127.0.0.1/x", 301));
    struct Case {
        std::string path;
        bool ok;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"r/1", true, "landed"}, {"r/5", true, "landed"}, {"r/6", false, ""},
        {"tofile", false, ""},   {"toftp", false, ""},
    };
    Http http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Answer a;
        http.get(server.url(c.path), record(a));
        ASSERT_TRUE(waitFor(http, a));
        EXPECT_EQ(a.response.ok(), c.ok) << a.response.error;
        EXPECT_EQ(a.response.body, c.body);
        // A redirect that is not followed is reported like a transport failure: the redirect's own
        // status is not passed on.
        if (!c.ok) {
            EXPECT_EQ(a.response.status, 0);
            EXPECT_FALSE(a.response.error.empty());
        }
    }
}

TEST(Http, OnlyHttpAndHttpsAreFetchedAndRefusalComesOnTheNextPoll) {
    const std::vector<std::string> urls = {
        "file:///etc/passwd", "ftp://x", "gopher://x/", "javascript:alert(1)", "data:text/plain,hi",
        "", "no scheme here", "://x", "http://", std::string("http://a\0b", 10),
    };
    Http http;
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        for (bool post : {false, true}) {
            rt::LogCapture logs;
            Answer a;
            const RequestId id = post ? http.postForm(url, {{"a", "b"}}, record(a)) : http.get(url, record(a));
            EXPECT_NE(id, 0u);
            EXPECT_EQ(a.calls, 0) << "never answered inside get() or postForm()";
            // A refused request counts as pending until its callback has run, although it never
            // goes on the network.
            EXPECT_EQ(http.pending(), 1u);
            // One poll is enough and no waiting is needed, because the refusal is already decided.
            http.poll();
            EXPECT_EQ(a.calls, 1);
            EXPECT_EQ(a.response.status, 0);
            EXPECT_FALSE(a.response.ok());
            EXPECT_FALSE(a.response.error.empty());
            EXPECT_TRUE(logs.contains("[Http] "));
            EXPECT_EQ(http.pending(), 0u);
        }
    }
    Answer file;
    http.get("file:///etc/passwd", record(file));
    http.poll();
    EXPECT_NE(file.response.error.find("only http and https"), std::string::npos) << file.response.error;
    EXPECT_NE(file.response.error.find("\"file\""), std::string::npos) << file.response.error;
}

TEST(Http, CancelBeforeTheAnswerMeansNoCallback) {
    LoopbackServer server;
    server.on("GET", "/text", Reply::text("hello"));
    Http http;
    Answer cancelled, later;
    const RequestId id = http.get(server.url("text"), record(cancelled));
    EXPECT_EQ(http.pending(), 1u);
    // Only the first cancel finds the request. The same id again, or one that was never handed
    // out, returns false and changes nothing.
    EXPECT_TRUE(http.cancel(id));
    EXPECT_FALSE(http.cancel(id));
    EXPECT_FALSE(http.cancel(12345));
    EXPECT_EQ(http.pending(), 0u);
    // A request started afterwards is answered; the cancelled one still is not.
    http.get(server.url("text"), record(later));
    ASSERT_TRUE(waitFor(http, later));
    // The extra polls give a late answer to the cancelled request the chance to show up.
    for (int i = 0; i < 20; ++i) http.poll();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(later.calls, 1);
}

TEST(Http, CancelFromAnotherCallbackOfTheSamePoll) {
    Http http;
    // Refused addresses are all answered by the same poll, in order.
    int firstCalls = 0, secondCalls = 0, thirdCalls = 0;
    // Declared before the first request because that callback reads it by reference. It is filled
    // in by the time the callback runs, since get() never answers from inside itself.
    RequestId second = 0;
    bool cancelled = false;
    http.get("ftp://a", [&](const Response&) {
        ++firstCalls;
        cancelled = http.cancel(second);
    });
    second = http.get("ftp://b", [&](const Response&) { ++secondCalls; });
    http.get("ftp://c", [&](const Response&) { ++thirdCalls; });
    http.poll();
    EXPECT_EQ(firstCalls, 1);
    // The second request was due in this very poll, yet it can still be cancelled until its own
    // callback starts; the third is not disturbed.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(thirdCalls, 1);

    int after = 0;
    http.get("ftp://d", [&](const Response&) { http.cancelAll(); });
    http.get("ftp://e", [&](const Response&) { ++after; });
    http.poll();
    // A second poll shows that cancelAll() dropped the request and did not merely put it off.
    http.poll();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(http.pending(), 0u);
}

TEST(Http, AnswersComeInCompletionOrderAndCallbacksMayStartRequests) {
    // "/held" answers only once the test lets it, after "/quick" has been answered. (The gate is
    // declared before the server, so it outlives the server's threads.)
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    LoopbackServer server;
    server.on("GET", "/held", [&](const testsupport::RecordedRequest&) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a release that comes before the wait starts, as well as spurious
        // wake-ups. The five-second limit keeps the handler from blocking for good if the test
        // fails before releasing it.
        released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        return Reply::text("held");
    });
    server.on("GET", "/quick", Reply::text("quick"));

    Http http;
    std::vector<std::string> order;
    Answer followUp;
    http.get(server.url("held"), [&](const Response& r) { order.push_back(r.body); });
    http.get(server.url("quick"), [&](const Response& r) {
        order.push_back(r.body);
        http.get(server.url("quick"), record(followUp));
    });
    // "/held" was requested first but is still blocked, so the single entry has to come from
    // "/quick".
    ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); }, [&] { return order.size() == 1; }));
    {
        // Changing the flag under the mutex means a handler between its check and its sleep cannot
        // miss the notification. The block ends before notify_all(), so the woken handler can take
        // the lock.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    // The held answer and the follow-up may finish in either order, so both are awaited and only
    // the order of the first two requests is compared.
    ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); }, [&] { return order.size() == 2 && followUp.calls == 1; }));
    EXPECT_EQ(order, (std::vector<std::string>{"quick", "held"}));
    EXPECT_EQ(followUp.response.body, "quick");
}

TEST(Http, FormPostFieldsArriveEscapedCorrectly) {
    LoopbackServer server;
    server.on("POST", "/form", [](const testsupport::RecordedRequest& r) { return Reply::text("got " + r.formValue("name")); });
    // The field list keeps order and duplicates: "name" occurs twice and the server's formValue()
    // returns the first. An empty name and an empty value must survive the trip too.
    const FormFields fields = {
        {"name", "Zo\xC3\xAB & Co"}, {"a+b", "1=2"}, {"empty", ""},   {"pct", "100%"},
        {"name", "second"},          {"line", "x\ny"}, {"", "noname"}, {"sym", "?#/;:@[]!$'()*,~"},
    };
    Http http;
    Answer a;
    http.postForm(server.url("form"), fields, record(a));
    ASSERT_TRUE(waitFor(http, a));
    EXPECT_TRUE(a.response.ok()) << a.response.error;
    EXPECT_EQ(a.response.body, "got Zo\xC3\xAB & Co");

    const auto seen = server.requestsTo("/form");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].form, fields);
    EXPECT_EQ(seen[0].body, Http::encodeForm(fields));

    struct Case {
        FormFields fields;
        std::string body;
    };
    // A space becomes %20, and a literal plus must become %2B because form decoders read a bare
    // "+" as a space. Text is escaped byte by byte, so the two UTF-8 bytes of one letter give
    // %C3%AB.
    const std::vector<Case> encodings = {
        {{}, ""},
        {{{"a b", "c&d"}}, "a%20b=c%26d"},
        {{{"x", "1"}, {"y", ""}}, "x=1&y="},
        {{{"k", "Zo\xC3\xAB+=%"}}, "k=Zo%C3%AB%2B%3D%25"},
        {{{"safe", "AZaz09-._~"}}, "safe=AZaz09-._~"},
    };
    for (const auto& c : encodings) EXPECT_EQ(Http::encodeForm(c.fields), c.body);
}

TEST(Http, DestroyingWithRequestsInFlightCallsNothing) {
    LoopbackServer server;
    server.on("GET", "/slow", Reply::text("late").withDelay(5000));
    // Lives outside the block, since the callbacks refer to it until the Http is destroyed.
    int calls = 0;
    {
        Http http;
        http.get(server.url("slow"), [&](const Response&) { ++calls; });
        http.get("ftp://x", [&](const Response&) { ++calls; });
        http.poll();  // answers the refused one
        EXPECT_EQ(calls, 1);
        // The request still pending is the slow one; destroying the Http must discard its callback
        // without running it.
        EXPECT_EQ(http.pending(), 1u);
    }
    EXPECT_EQ(calls, 1);
}

TEST(Http, SharedInstance) {
    LoopbackServer server;
    server.on("GET", "/text", Reply::text("shared"));
    Http& http = Http::instance();
    EXPECT_EQ(&http, &Http::instance());
    Answer a;
    http.get(server.url("text"), record(a));
    ASSERT_TRUE(waitFor(http, a));
    EXPECT_EQ(a.response.body, "shared");
}

// The network switched off: every request fails as on a phone without one, on the next poll and
// without reaching the server; the transfers in flight fail too; switched on, requests go through.
TEST(Http, NetworkOffFailsEveryRequestAtOnceAndNothingLeaves) {
    LoopbackServer server;
    server.on("GET", "/text", Reply::text("hello"));
    server.on("POST", "/form", Reply::text("posted"));
    Http http;
    // This has to come before the requests: the switch is consulted when they are made, so none is
    // started.
    http.setNetworkUp(false);
    struct Case {
        const char* name;
        bool post;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"GET to a server that answers", false, server.url("text")},
        {"POST to a server that answers", true, server.url("form")},
        {"unknown host", false, "http://no-such-host.invalid/"},
        {"refused scheme", false, "ftp://x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::LogCapture logs;
        Answer a;
        c.post ? http.postForm(c.url, {{"a", "b"}}, record(a)) : http.get(c.url, record(a));
        EXPECT_EQ(a.calls, 0) << "never answered inside get() or postForm()";
        // inFlight() counts only transfers on the network, while pending() also includes requests
        // whose failure is waiting for the next poll.
        EXPECT_EQ(http.inFlight(), 0u) << "nothing goes on the network";
        http.poll();
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.response.status, 0);
        // The refused scheme gets this error as well, so the network switch takes precedence over
        // the check of the address.
        EXPECT_EQ(a.response.error, Http::NETWORK_DOWN);
        EXPECT_TRUE(logs.contains("[Http] refused "));
        EXPECT_EQ(http.pending(), 0u);
    }
    EXPECT_EQ(server.requestCount(), 0u) << "no connection is made";

    http.setNetworkUp(true);
    Answer back;
    http.get(server.url("text"), record(back));
    ASSERT_TRUE(waitFor(http, back));
    EXPECT_EQ(back.response.body, "hello");
    // A count of one shows that the requests that failed earlier were not kept and sent once the
    // network returned.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(Http, TransfersInFlightFailWhenTheNetworkGoesOff) {
    LoopbackServer server;
    server.on("GET", "/held", Reply::text("late"));
    server.on("POST", "/held", Reply::text("late"));
    // Set before the requests are made; otherwise a reply could arrive before the network is
    // switched off and the transfer would succeed.
    server.holdReplies();
    Http http;
    Answer first, second;
    std::vector<int> order;
    http.get(server.url("held"), [&](const Response& r) {
        order.push_back(1);
        first.response = r;
        ++first.calls;
    });
    http.postForm(server.url("held"), {{"x", "1"}}, [&](const Response& r) {
        order.push_back(2);
        second.response = r;
        ++second.calls;
    });
    // Waits until both requests have reached the server, so that the switch hits transfers that
    // are really under way.
    ASSERT_TRUE(nettest::pollUntil([&] { http.poll(); }, [&] { return server.requestCount() == 2; }));
    EXPECT_EQ(http.inFlight(), 2u);

    http.setNetworkUp(false);
    // The transfers leave the network at once, but their failures are queued for the next poll,
    // just like a refusal.
    EXPECT_EQ(http.inFlight(), 0u);
    EXPECT_EQ(first.calls + second.calls, 0) << "answered on the next poll, not inside the switch";
    http.poll();
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "in the order they were made";
    for (const Answer* a : {&first, &second}) {
        EXPECT_EQ(a->calls, 1);
        EXPECT_EQ(a->response.status, 0);
        EXPECT_EQ(a->response.error, Http::NETWORK_DOWN);
    }
    // The held answers are let go: they reach nobody.
    server.releaseReplies();
    // The sum staying at 2 shows that each request keeps its one failure and that the late replies
    // cause no second callback.
    for (int i = 0; i < 50; ++i) http.poll();
    EXPECT_EQ(first.calls + second.calls, 2);
    EXPECT_EQ(http.pending(), 0u);
}

// A failed request's debug line names the address and its parameters, never their values (a device
// id, a game key), except the route "r".
TEST(Http, FailureLinesLeaveQueryValuesOut) {
    Http http;
    // With the network off the request fails on the next poll without a connection, which gives
    // one predictable log line.
    http.setNetworkUp(false);
    rt::LogCapture logs;
    Answer a;
    http.get("http://127.0.0.1:9/index.php?r=getAuth/index&key=0123456789abcdef&udid=SECRET-ID&flag#frag", record(a));
    http.poll();
    ASSERT_EQ(a.calls, 1);
    ASSERT_EQ(logs.lines().size(), 1u);
    // The value of "r" stays, those of "key" and "udid" become "...", and "flag" has no value to
    // hide. The text compared ends at "flag", so what the line does with the fragment is left
    // open.
    EXPECT_NE(logs.lines()[0].find("http://127.0.0.1:9/index.php?r=getAuth/index&key=...&udid=...&flag"),
              std::string::npos)
        << logs.lines()[0];
    EXPECT_EQ(logs.lines()[0].find("SECRET"), std::string::npos);
    EXPECT_EQ(logs.lines()[0].find("0123456789abcdef"), std::string::npos);
}
