// publisher-sample-server: serves the sample answers, prints each request, stops by itself.
#include <cstdio>
#include <string>

#include "publisher/PublisherFixture.h"

namespace publishertest {
namespace {

// The newline stays in the result, so a blank line reads as "\n" and an empty string means only
// end of output or a read error.
std::string line(FILE* f) {
    char buf[4096];
    return std::fgets(buf, sizeof buf, f) ? std::string(buf) : std::string();
}

TEST(SampleServerTest, ServesTheSampleAnswersAndPrintsEachRequest) {
    // Port 0 asks the system for a free port, so the real address is known only from the first
    // line printed.
    FILE* out = ::popen((std::string(DENTIST_SAMPLE_SERVER) + " --port 0 --seconds 3").c_str(), "r");
    ASSERT_TRUE(out);
    const std::string first = line(out);
    ASSERT_EQ(first.rfind("serving http://127.0.0.1:", 0), 0u) << first;
    // 8 is the length of "serving ", so the URL runs from there up to the next space.
    const std::string base = first.substr(8, first.find(' ', 8) - 8);

    rt::net::Http http;
    rt::net::Response auth, click;
    int done = 0;
    http.get(base + "index.php?r=getAuth/index&key=k&age=a%26b", [&](const rt::net::Response& r) { auth = r; ++done; });
    http.postForm(base + "index.php?r=sendData/click&", {{"id_game", "300"}, {"master_id", "7"}},
                  [&](const rt::net::Response& r) { click = r; ++done; });
    // Both requests advance by polling; the loop gives up after 5000 rounds of at least 1 ms each,
    // so a lost answer fails the test instead of hanging it.
    for (int i = 0; i < 5000 && done < 2; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(done, 2);
    EXPECT_EQ(auth.status, 200);
    EXPECT_EQ(rt::Value::parse(auth.body)["master_id"], 7);
    EXPECT_EQ(click.status, 200);

    std::string printed;
    // Blocks until the server closes its output, which is how the test waits for the timed stop.
    for (std::string l = line(out); !l.empty(); l = line(out)) printed += l;
    EXPECT_NE(printed.find("GET /index.php?r=getAuth/index&key=k&age=a%26b\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("POST /index.php?r=sendData/click& id_game=300&master_id=7\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("stopped"), std::string::npos) << "it stops by itself";
    EXPECT_EQ(::pclose(out), 0);

    // popen succeeds once the shell starts, so the rejected port shows only in the exit status
    // from pclose.
    FILE* bad = ::popen((std::string(DENTIST_SAMPLE_SERVER) + " --port nope 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(bad);
    EXPECT_NE(::pclose(bad), 0);
}

}  // namespace
}  // namespace publishertest
