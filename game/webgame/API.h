#pragma once
// The framework's access point: the one bus, pointer manager and countdown registry of the
// process. Each exists from its first use on and is never replaced.
namespace game::webgame {

class BusEventListener;
class MouseManager;
class TimeManager;

class API {
public:
    static BusEventListener& eventListener();
    static MouseManager& mouseManager();
    static TimeManager& timeManager();
};

// Puts every static of the framework back to its start state (bus registrations, music, effects,
// pointer and drag managers, countdowns, store handle, fade cover container, hand-over bag), so
// that each test starts as a fresh process would.
void resetForTests();

}  // namespace game::webgame
