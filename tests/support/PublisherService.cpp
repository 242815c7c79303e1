#include "support/PublisherService.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

PublisherService::PublisherService(int port) : server_(port) {
    answer(AUTH, Reply::json(sample("auth.json")));
    answer(LIST, Reply::json(sample("list.json")));
    answer(CAMPAIGN, Reply::json(sample("campaign.json")));
    answer(INTERSTITIAL_IMPRESSION, Reply::json(sample("impression.json")));
    for (const char* report : {MORE_IMPRESSION, MORE_CLICK, INTERSTITIAL_CLICK, BANNER_IMPRESSION, BANNER_CLICK})
        answer(report, Reply::json(sample("ok.json")));
    answer(PACKAGE_REMOVE, Reply::json(R"({"keys":[]})"));
}

void PublisherService::answer(const std::string& route, Reply reply) {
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
    if (!in) throw std::runtime_error("missing sample answer " + fileName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
