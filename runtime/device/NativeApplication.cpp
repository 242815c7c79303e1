/*
 * Turns queued focus changes and exit requests into lifecycle events for listeners. queueFocus()
 * only stores a change; pump() hands it to deliver(), which drops repeats, updates the active
 * state and counters, and broadcasts. exit() works at once instead of through the queue, and
 * beginRun() clears what a run has built up.
 */
#include "runtime/device/NativeApplication.h"

#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/Capabilities.h"
#include "runtime/host/Player.h"
#include "runtime/storage/Storage.h"

namespace rt::device {
namespace {
constexpr std::string_view kPrefix = "[Device] ";
}

NativeApplication& NativeApplication::instance() {
    static std::shared_ptr<NativeApplication> app = std::make_shared<NativeApplication>();
    return *app;
}

std::string NativeApplication::applicationId() const { return appInfo().id; }
std::string NativeApplication::applicationVersion() const { return appInfo().version; }
std::string NativeApplication::runtimeVersion() const { return device::runtimeVersion(); }

std::optional<std::filesystem::path> NativeApplication::externalFilesDirectory() const {
    if (isIos()) return std::nullopt;
    const std::string id = applicationId();
    // The id becomes one path component: ".." would climb out of its parent folder, and a leading
    // slash would make the path operator discard everything before it.
    if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos || id.find('\0') != std::string::npos) {
        rt::log(kPrefix, "the application id cannot name a folder; no external files folder");
        return std::nullopt;
    }
    std::filesystem::path dir = storage::dataDir() / "external" / "Android" / "data" / id / "files";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) rt::log(kPrefix, "could not make the external files folder: " + ec.message());
    return dir;
}

bool NativeApplication::folderExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void NativeApplication::queueFocus(bool active) { queue_.push_back(active); }

void NativeApplication::deliver(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active)
        ++activations_;
    else
        ++deactivations_;
    rt::log(kPrefix, active ? "activate" : "deactivate");
    Event e(active ? Event::ACTIVATE : Event::DEACTIVATE);
    // Broadcast reaches this object's listeners and every display object's, in registration order.
    EventDispatcher::broadcast(e);
}

void NativeApplication::pump() {
    ++pumps_;
    // The first frame runs the root's first-frame code; the start's activation follows it.
    if (!started_) {
        // Changes queued before the start stay in the queue; on the second call the first
        // activation precedes them, so an early deactivate gives activate, then deactivate.
        if (pumps_ < 2) return;
        started_ = true;
        deliver(true);
    }
    std::deque<bool> pending;
    // Swapping first means a change queued by a listener during delivery waits for the next pump()
    // and cannot disturb this loop.
    pending.swap(queue_);
    for (bool active : pending) deliver(active);
}

void NativeApplication::exit(int errorCode) {
    if (exiting_) return;
    // Raised before the dispatch so that exit() called from an exiting listener returns at once;
    // it stays up after an uncancelled request until beginRun().
    exiting_ = true;
    exitCode_ = errorCode;
    rt::log(kPrefix, "exit requested (code " + std::to_string(errorCode) + ")");
    Event e(Event::EXITING, false, true);
    bool proceed = dispatchEvent(e);
    if (!proceed) {
        rt::log(kPrefix, "exit cancelled by an exiting listener");
        exiting_ = false;
        return;
    }
    if (auto* player = host::Player::current())
        player->requestExit();
    else
        rt::log(kPrefix, "no player to end");
}

void NativeApplication::beginRun() {
    queue_.clear();
    pumps_ = 0;
    started_ = false;
    active_ = false;
    exiting_ = false;
    exitCode_ = 0;
    activations_ = 0;
    deactivations_ = 0;
}

void NativeApplication::resetForTests() {
    beginRun();
    removeAllEventListeners();
}

}  // namespace rt::device
