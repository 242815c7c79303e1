#pragma once
// The application object: lifecycle notices, identity, and the call that ends the app.
//
//   auto& app = rt::device::NativeApplication::instance();
//   app.addEventListener(rt::Event::DEACTIVATE, [](rt::Event&) { /* pause */ });
//
// ACTIVATE and DEACTIVATE are broadcast: they reach the listeners of this object and of every
// display object, as the original runtime's focus notices do. ACTIVATE comes once at start, at the
// beginning of the second frame (after the first frame's code has registered its listeners), and
// again each time the app comes back to the foreground. Hosts report focus changes with
// queueFocus(); they are delivered in the input phase of the next frame, and a change to the state
// the app is already in is dropped (a window that loses focus and is minimised deactivates once).
// exit() dispatches EXITING on this object (cancelable), then asks the player to end.
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"

namespace rt::device {

class NativeApplication : public EventDispatcher {
public:
    static NativeApplication& instance();

    std::string applicationId() const;
    std::string applicationVersion() const;
    std::string runtimeVersion() const;
    // The app's external files folder, as an Android device gives it:
    // <data-dir>/external/Android/data/<application id>/files (made when missing). None on iOS, or
    // when the application id could not name a folder.
    std::optional<std::filesystem::path> externalFilesDirectory() const;
    // Whether a folder exists at that path (a sibling app's folder beside the external files folder).
    static bool folderExists(const std::filesystem::path& path);

    // The app is in the foreground: true from an ACTIVATE to the next DEACTIVATE.
    bool isActive() const { return active_; }
    // The start's ACTIVATE has been delivered.
    bool started() const { return started_; }
    // Lifecycle notices delivered in this run (for tests and debug output).
    int activations() const { return activations_; }
    int deactivations() const { return deactivations_; }

    // Host side: a focus change, delivered in the next frame's input phase.
    void queueFocus(bool active);
    void queueActivate() { queueFocus(true); }
    void queueDeactivate() { queueFocus(false); }

    // Dispatches EXITING (cancelable) and, unless a listener prevented it, asks the player to end.
    // A second call while the first is being handled does nothing.
    void exit(int errorCode = 0);
    bool exiting() const { return exiting_; }
    int exitCode() const { return exitCode_; }

    // Input-phase work, called once per frame by the host: the start's ACTIVATE on the second call,
    // then the queued focus changes in arrival order.
    void pump();

    // A new run: nothing delivered yet, nothing queued, listeners kept.
    void beginRun();
    // Back to a fresh object: also drops every listener.
    void resetForTests();

    NativeApplication() = default;  // use instance()

private:
    void deliver(bool active);

    std::deque<bool> queue_;
    int pumps_ = 0;
    bool started_ = false;
    bool active_ = false;
    bool exiting_ = false;
    int exitCode_ = 0;
    int activations_ = 0;
    int deactivations_ = 0;
};

}  // namespace rt::device
