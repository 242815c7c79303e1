#pragma once
// The publisher's service on a loopback server: "index.php" routed by its "r" parameter, answering
// the sample answers in tests/data/publisher-service/ (authentication with master_id 7, three banner
// games, twelve more-games entries and an interstitial; a list; a campaign; an impression answer),
// and their pictures under "images/uploads/" (the answers name them at this server).
// Tests replace any route's answer with answer(route, reply).
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

namespace testsupport {

class PublisherService {
public:
    // The routes, as the client writes them after "index.php?r=".
    static constexpr const char* AUTH = "getAuth/index";
    static constexpr const char* LIST = "campaign/viewMoreapps";
    static constexpr const char* CAMPAIGN = "campaign/view";
    static constexpr const char* MORE_IMPRESSION = "sendData/moreappsImpression";
    static constexpr const char* MORE_CLICK = "sendData/moreappsClick";
    static constexpr const char* INTERSTITIAL_IMPRESSION = "sendData/interstitialImpression";
    static constexpr const char* INTERSTITIAL_CLICK = "sendData/interstitialClick";
    static constexpr const char* BANNER_IMPRESSION = "sendData/impression";
    static constexpr const char* BANNER_CLICK = "sendData/click";
    static constexpr const char* PACKAGE_REMOVE = "sendData/packageRemove";

    // Listens on a free port, or on `port` when it is not 0.
    explicit PublisherService(int port = 0);

    LoopbackServer& server() { return server_; }
    // "http://127.0.0.1:<port>/", the client's base address.
    std::string baseUrl() const { return server_.baseUrl(); }
    // Replaces the answer of one route (GET and POST).
    void answer(const std::string& route, Reply reply);
    // The requests that named this route, in arrival order.
    std::vector<RecordedRequest> requestsTo(const std::string& route) const;
    // The text of a sample answer file.
    static std::string sample(const std::string& fileName);

private:
    LoopbackServer server_;
};

}  // namespace testsupport
