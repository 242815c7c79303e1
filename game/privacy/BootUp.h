#pragma once
// The start-up object that stands between the root's first frame and play. The root adds it as its
// own child on frame 1; one frame later it starts the privacy and consent flow on the root and, when
// consent is settled, dispatches CONSENT_ACQUIRE once per run. Only after that dispatch does isInit
// read true, so the event's own listeners still read false.
//
// This first version starts the privacy kit one frame after it is made, waits until the consent
// popups close (or finds them answered), then puts the root's loading bar back on its frame 1 with
// its two texts, has the consent report sent and dispatches CONSENT_ACQUIRE.
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Sprite.h"

namespace game::privacy {

class BootUp : public rt::Sprite {
public:
    static constexpr const char* CONSENT_ACQUIRE = "CONSENT_ACQUIRE";
    // The design stage the privacy screens lay out on.
    static constexpr int STAGE_WIDTH = 1280;
    static constexpr int STAGE_HEIGHT = 768;

    // Makes the single start-up object on the first call; later calls return the same object.
    static std::shared_ptr<BootUp> init();
    // The start-up object; throws std::logic_error "Call init method first" before init().
    static std::shared_ptr<BootUp> instance();
    static bool hasInstance() { return !s_instance.expired(); }

    // Throws std::logic_error "Instantiate with init() first" unless init() makes it.
    BootUp();
    ~BootUp() override;

    // True from right after CONSENT_ACQUIRE has been dispatched.
    bool isInit() const { return _isInit; }

    // Consent flags. Those over the privacy kit's global values read the table at every call, so
    // they follow later answers; isIBA, advertiserId and trackingId are fixed once by startApp.
    bool isIBA() const { return _IBA; }
    bool isCoppa() const;
    bool isCoppaEU() const;
    bool isCoppaWR() const;
    bool isFundingChoice() const;
    bool isSkipFundingChoice() const;
    bool isUniqueIdAnalyticsAllowed() const;
    // "str_content_rating"; empty when unset.
    std::string getContentRating() const;
    // "str_country" as the table holds it: empty optional when unset.
    std::optional<std::string> approximativeRegion() const;
    // "int_agree"; 0 when unset.
    int agree() const;
    // "str_os".
    std::string os() const;
    const std::optional<std::string>& advertiserId() const { return _advertiserId; }
    const std::optional<std::string>& trackingId() const { return _trackingId; }

    // Forgets the single object (a new run in tests).
    static void resetForTests();

private:
    void initRoot();
    void hndFormsClosed();
    void startApp();

    bool _isInit = false;
    bool _IBA = true;
    std::optional<std::string> _advertiserId;
    std::optional<std::string> _trackingId = std::string();
    bool started_ = false;
    rt::ListenerId frameListener_ = 0;
    // Held weakly: the root keeps the object as its child for the app's life, and no static outlives
    // the display tree at exit.
    static inline std::weak_ptr<BootUp> s_instance;
    static inline bool s_initCalling = false;
};

}  // namespace game::privacy
