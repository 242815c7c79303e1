#pragma once
// The device's advertising identifier and whether the user limits ad tracking, settled once per run;
// on iOS the system's tracking question is asked where the consent values allow it. Every path ends
// in IDFA_RECEIVED on the class-wide channel: at once where there is nothing to wait for, after the
// user's answer where the question shows, and within TIME_LIMIT_TICKS x TICK_MS wherever the
// identifier itself is awaited.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Timer.h"

namespace game::privacy {

class AdId {
public:
    static constexpr const char* IDFA_RECEIVED = "IDFA_RECEIVED";
    static constexpr double TICK_MS = 1000;
    static constexpr int TIME_LIMIT_TICKS = 5;

    // Makes the single object once.
    static void init();
    // Throws std::logic_error "Call init method first" before init().
    static AdId& instance();
    static bool hasInstance();
    static bool isSupported();
    static rt::EventDispatcher& channel();

    // Only init() may make it: throws std::logic_error "Instantiate with init() first".
    AdId();
    ~AdId();

    void loadIDFA();
    const std::optional<std::string>& id() const { return _id; }
    // True when the user limits ad tracking, and whenever no identifier was had.
    bool trackingEnabled() const { return _trackingEnabled; }
    void timerHandlerStopped();
    static void log_trace(const std::string& msg);

    static void resetForTests();

private:
    void askIdentifier(bool withLimit);
    void onIdentifier(const std::string& id, bool limit);
    void onAuthorisation(int status);
    void noIdentifier();
    bool questionAllowed() const;

    std::optional<std::string> _id;
    bool _trackingEnabled = false;
    std::shared_ptr<rt::Timer> _timer;
    rt::ListenerOwner owner_;
};

}  // namespace game::privacy
