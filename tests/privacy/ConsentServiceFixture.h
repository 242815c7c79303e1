#pragma once
// The whole game started headless against a consent service on loopback: the service's address is
// set before the start and cleared after the test, and frames run with a short real pause so the
// loopback answers come in.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/privacy/ConsentReport.h"
#include "shell/ShellFixture.h"
#include "support/Fixtures.h"

namespace privacytest {

// A file of the sample consent service in tests/data/consent-service.
inline std::string sampleFile(const std::string& name) {
    std::ifstream in(std::string(DENTIST_TEST_DIR) + "/data/consent-service/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ConsentServiceTest : public shelltest::ShellTest {
protected:
    void TearDown() override {
        game::privacy::consentBaseAddress().clear();
        shelltest::ShellTest::TearDown();
    }
    void startWith(const std::string& base) {
        beforeStart_ = [base] { game::privacy::consentBaseAddress() = base; };
        start();
    }
    bool waitFor(const std::function<bool()>& pred, int frames = 200) {
        return testsupport::waitFor(pred, [this] { runFrames(1); }, frames);
    }
};

}  // namespace privacytest
