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

    // Forgets the single object (a new run in tests).
    static void resetForTests();

private:
    void initRoot();
    void hndFormsClosed();
    void startApp();

    bool _isInit = false;
    bool started_ = false;
    rt::ListenerId frameListener_ = 0;
    // Held weakly: the root keeps the object as its child for the app's life, and no static outlives
    // the display tree at exit.
    static inline std::weak_ptr<BootUp> s_instance;
    static inline bool s_initCalling = false;
};

}  // namespace game::privacy
