/*
 * Scripts a LoopbackServer to play the publisher's service from sample files on disk. The
 * constructor starts the server, then loads the samples up front and registers them as fixed
 * replies, so answering a request needs no disk read. Answers use query routes on "r", pictures
 * use plain path routes, and requestsTo() filters the server's record by that same parameter.
 */
#include "support/PublisherService.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

// The sample answers name their pictures at "http://127.0.0.1/"; they are served here, so that
// address becomes this server's own.
std::string servedHere(std::string text, const std::string& base) {
    const std::string written = "http://127.0.0.1/";
    // The search resumes after the inserted base, so new text is not scanned again. With port 8080
    // the 17-character address becomes 22 characters, and the next search starts 22 past the
    // match.
    for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + base.size()))
        text.replace(at, written.size(), base);
    return text;
}

}  // namespace

PublisherService::PublisherService(int port) : server_(port) {
    // server_ is already bound at this point, so the real port is known and can be written into
    // the samples.
    const std::string base = baseUrl();
    answer(AUTH, Reply::json(servedHere(sample("auth.json"), base)));
    answer(LIST, Reply::json(servedHere(sample("list.json"), base)));
    answer(CAMPAIGN, Reply::json(servedHere(sample("campaign.json"), base)));
    answer(INTERSTITIAL_IMPRESSION, Reply::json(servedHere(sample("impression.json"), base)));
    const std::filesystem::path pictures = std::filesystem::path(DENTIST_TEST_DIR) / "data/publisher-service/images/uploads";
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
        const std::string name = entry.path().filename().string();
        const std::string type = entry.path().extension() == ".png" ? "image/png" : "image/jpeg";
        server_.on("GET", "/images/uploads/" + name, Reply::bytes(sample("images/uploads/" + name), type));
    }
    for (const char* report : {MORE_IMPRESSION, MORE_CLICK, INTERSTITIAL_CLICK, BANNER_IMPRESSION, BANNER_CLICK})
        answer(report, Reply::json(sample("ok.json")));
    answer(PACKAGE_REMOVE, Reply::json(R"({"keys":[]})"));
}

void PublisherService::answer(const std::string& route, Reply reply) {
    // onQueryRoute drops an earlier route with the same four keys, which is how a test overrides
    // an answer set by the constructor.
    for (const char* method : {"GET", "POST"})
        server_.onQueryRoute(method, "/index.php", "r", route, [reply](const RecordedRequest&) { return reply; });
}

std::vector<RecordedRequest> PublisherService::requestsTo(const std::string& route) const {
    std::vector<RecordedRequest> out;
    for (auto& r : server_.requests())
        if (r.path == "/index.php" && r.queryValue("r") == route) out.push_back(r);
    return out;
}

std::string PublisherService::sample(const std::string& fileName) {
    std::ifstream in(std::string(DENTIST_TEST_DIR) + "/data/publisher-service/" + fileName, std::ios::binary);
    // Thrown from the constructor, this stops a test from running against a service that lacks
    // some of its answers.
    if (!in) throw std::runtime_error("missing sample answer " + fileName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
