#pragma once
// The start-up object that stands between the root's first frame and play. The root adds it as its
// own child on frame 1; one frame later it starts the privacy and consent flow on the root and, when
// consent is settled, dispatches CONSENT_ACQUIRE once per run. Only after that dispatch does isInit
// read true, so the event's own listeners still read false.
//
// The sequence: the privacy kit (and its privacy-text download) one frame after construction; the
// consent popups on a first run, none once "int_agree" is set; the ad consent rights, with the ad
// network's consent form where the values ask for it; the advertising identifier; then the tracking
// id, the interest-based-ads flag, the loading bar, the consent report, the installed-games scan,
// the network watcher and the dispatch. Nothing that carries an identifier (device id, advertising
// id, push token) is sent before the dispatch: the consent service is told only the application id,
// the OS code and the table of values.
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace game::privacy {

class NetworkInfoState;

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

    // The network watcher; made at the end of the sequence.
    std::shared_ptr<NetworkInfoState> networkState;

    // Puts a new privacy settings button (art symbol BtnConfigMc, named "btnConfigMc") into the holder.
    void addConfigBtn(rt::DisplayObjectContainer& holder);
    static void log_trace(const std::string& msg);

    // Forgets the single object (a new run in tests).
    static void resetForTests();

    // Steps of the sequence, public for the tests that drive them one by one.
    void hndFormsClosed();
    void requestIDFA();
    void startApp();

private:
    void initRoot();
    void hndSeverStringLoaded();
    void logTcfValues() const;

    bool _isInit = false;
    bool _IBA = true;
    std::optional<std::string> _advertiserId;
    std::optional<std::string> _trackingId = std::string();
    bool _requestedIDFA = false;
    bool _started = false;
    rt::ListenerId frameListener_ = 0;
    rt::ListenerOwner owner_;
    // Held weakly: the root keeps the object as its child for the app's life, and no static outlives
    // the display tree at exit.
    static inline std::weak_ptr<BootUp> s_instance;
    static inline bool s_initCalling = false;
};

}  // namespace game::privacy
