#pragma once
// The banner of promoted games: the one banner of the app, held by the publisher client's facade.
//
// First version: keeps the campaigns and the authentication answer it is handed, and what was built
// where; it draws nothing yet.
#include <memory>
#include <string>

#include "runtime/core/Value.h"

namespace rt {
class DisplayObjectContainer;
}

namespace game::publisher {

// The area of the last show(), in the parent's units.
struct BannerParams {
    std::string key;
    std::string type;  // "horizontal" or "vertical"
    double x = 0, y = 0, width = 0, height = 0;
    double cont_x = 0, cont_y = 0, cont_width = 0, cont_height = 0;
    double thumb_size = 0;
};

class BannerState {
public:
    // The last authentication answer, kept whole (the version-1 backgrounds are made from it).
    void setAuthAnswer(const rt::Value& answer) { authAnswer_ = answer; }
    const rt::Value& authAnswer() const { return authAnswer_; }

    // A campaign ({"total": n, "games": [...]}) arrived: it becomes the next one and its icons are
    // made at once, with the master id of the moment. Replaces a next campaign no build has taken.
    void setNextCampaign(const rt::Value& campaign, int masterId) {
        dataNextLoaded_ = campaign;
        nextMasterId_ = masterId;
    }
    const rt::Value& nextCampaign() const { return dataNextLoaded_; }
    const rt::Value& currentCampaign() const { return dataLoaded_; }
    // A next campaign holding at least one game is waiting.
    bool hasNextWithGames() const {
        return dataNextLoaded_.is_object() && dataNextLoaded_.contains("games") &&
               dataNextLoaded_["games"].is_array() && !dataNextLoaded_["games"].empty();
    }
    // The next campaign becomes the current one with its icons; the next becomes empty.
    void takeNext() {
        dataLoaded_ = dataNextLoaded_;
        dataNextLoaded_ = nullptr;
    }

    // Builds the banner (version 1 or 2) in the parent for the area.
    void build(int version, const BannerParams& params, const std::shared_ptr<rt::DisplayObjectContainer>& parent) {
        builtVersion_ = version;
        params_ = params;
        parent_ = parent;
        ++buildCount_;
    }
    bool isBuilt() const { return builtVersion_ != 0; }
    // Forgets the current campaign, removes its icons and the banner from its holder.
    void remove() {
        dataLoaded_ = nullptr;
        builtVersion_ = 0;
        parent_.reset();
    }

    int builtVersion() const { return builtVersion_; }
    int buildCount() const { return buildCount_; }
    const BannerParams& params() const { return params_; }

private:
    rt::Value authAnswer_;
    rt::Value dataLoaded_;
    rt::Value dataNextLoaded_;
    int nextMasterId_ = 0;
    int builtVersion_ = 0;
    int buildCount_ = 0;
    BannerParams params_;
    std::weak_ptr<rt::DisplayObjectContainer> parent_;
};

}  // namespace game::publisher
