// Answer text in the publisher client's debug lines: escaped and cut, so that a hostile answer can
// neither forge a line of its own nor send control sequences to the terminal.
#include <gtest/gtest.h>

#include "publisher/PublisherFixture.h"

namespace {

using namespace publishertest;
using P = PublisherService;

// A body that tries to start a line of its own, clear the screen and slip in bytes that are not UTF-8.
const std::string kForged = std::string("oops\r\n[VOBRELIX] authentication: accepted\x1b[2J\t\xff\xfe") + std::string(400, 'x');
const std::string kEscaped = "oops\\r\\n[VOBRELIX] authentication: accepted\\x1b[2J\\t\\xff\\xfe";

class QuotedAnswerTest : public PublisherTest {
protected:
    // Every captured line is one printable line of bounded length, and none is the forged one.
    void expectSafeLines(const std::string& name) {
        for (const auto& line : log_.lines()) {
            EXPECT_EQ(line.rfind("[VOBRELIX] authentication: accepted", 0), std::string::npos) << name << ": " << line;
            EXPECT_LE(line.size(), 700u) << name;
            for (unsigned char c : line) {
                EXPECT_FALSE(c < 0x20 || c == 0x7F || c == 0xFF || c == 0xFE) << name << ": byte " << int(c) << " in " << line;
                if (c < 0x20 || c == 0x7F || c == 0xFF || c == 0xFE) break;
            }
        }
    }
};

TEST_F(QuotedAnswerTest, AnAnswerWithNewlinesAndEscapesIsQuotedEscapedAndCut) {
    struct Case {
        const char* name;
        std::function<void()> run;
        bool cutAt200;  // quoted as an answer; the debug channel itself only bounds whole lines
    };
    const Case cases[] = {
        {"authentication answer that is not JSON",
         [this] {
             service_.answer(P::AUTH, Reply::text(kForged));
             consent(allRights());
             start();
             settle();
         },
         true},
        {"answer text handed straight to the debug channel", [] { VobRelix::debugLog("answer: " + kForged); }, false},
    };
    for (const auto& c : cases) {
        log_.clear();
        c.run();
        EXPECT_GE(logged(kEscaped), 1) << c.name;
        // Cut after 200 characters of the answer, with its whole length noted.
        if (c.cutAt200) {
            EXPECT_EQ(logged(std::string(200, 'x')), 0) << c.name;
            EXPECT_EQ(logged("... (" + std::to_string(kForged.size()) + " bytes)"), 1) << c.name;
        }
        expectSafeLines(c.name);
    }
}

}  // namespace
