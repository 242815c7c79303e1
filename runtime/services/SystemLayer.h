#pragma once
// The phone's system layer on the desktop: the simulated services' dialogs and cards (an
// advertisement, the consent form, the rating dialog, the store's review sheet, the permission
// questions) drawn above the stage, as a phone's system draws them above the app.
//
// One dialog shows at a time; a dialog asked for while another shows waits behind it. While a
// dialog shows it takes all pointer input (handlePointer answers true), so the game under it gets
// none, as with a real system dialog; a pointer held on the game when a dialog opens is released
// to the game first (Player::releaseHeldPointer), as on a loss of focus. A button is pressed by a
// pointer down and up on it, only once its enabling time has come (an ad's close button after
// 3 s). Tests press buttons by id instead.
// The simulated banner ad is drawn here too, as a strip that takes no input.
//
// Everything is in stage units (the 1365 x 768 design); the host gives draw() a cairo context that
// is already scaled to them.
#include <cairo.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/Geometry.h"
#include "runtime/host/Player.h"
#include "runtime/render/Layer.h"

namespace rt::services {

struct DialogButton {
    std::string id;
    std::string label;
    bool primary = false;
    double enabledAtMs = 0;  // runtime clock: the button works from then on
};

struct SystemDialog {
    enum class Style { AdCard, Alert, Sheet };
    // What it is, for tests and logs: "interstitial", "rewarded", "rewardedInterstitial", "consent",
    // "rating", "review", "push", "tracking".
    std::string kind;
    Style style = Style::Alert;
    std::string badge;  // AdCard: the small label at the top left ("Ad")
    std::string title;
    std::string message;
    std::vector<DialogButton> buttons;
    // A line under the message that follows the clock (a countdown); may be empty.
    std::function<std::string(double nowMs)> status;
    // Sheet: draws five stars above the buttons.
    bool stars = false;
    // Called after the dialog has been closed by one of its buttons.
    std::function<void(const std::string& buttonId)> onButton;
};

class SystemLayer {
public:
    using DialogId = std::uint64_t;

    static SystemLayer& instance();

    // Shows the dialog now, or after those before it. Returns its id (never 0).
    DialogId show(std::shared_ptr<SystemDialog> dialog);
    // Closes a dialog (shown or waiting) without pressing a button; false when it is not there.
    bool dismiss(DialogId id);

    bool isShowing() const { return !dialogs_.empty(); }
    std::shared_ptr<const SystemDialog> current() const;
    DialogId currentId() const { return dialogs_.empty() ? 0 : dialogs_.front().first; }
    std::string currentKind() const;
    std::size_t waiting() const { return dialogs_.empty() ? 0 : dialogs_.size() - 1; }
    // Dialogs shown in this run (for tests).
    int shownCount() const { return shown_; }

    // Whether a button of the shown dialog exists and may be pressed now.
    bool isEnabled(const std::string& buttonId) const;
    // Presses a button of the shown dialog as the user would; false (logged) when no dialog shows,
    // the button is unknown or not enabled yet.
    bool press(const std::string& buttonId);
    // Presses it whatever its enabling time (test controls resolving a dialog directly).
    bool pressNow(const std::string& buttonId);
    // Presses a button of a given dialog, shown or still waiting, whatever its enabling time.
    bool pressOn(DialogId id, const std::string& buttonId);
    // The dialog is shown or waiting.
    bool has(DialogId id) const;

    // What takes a press at a stage point above the game, for the Driver's refusals: "the system
    // dialog <kind>" anywhere while a dialog shows (it takes all pointer input), else "".
    std::string coverAt(double x, double y) const;

    // Pointer input in stage units. True when consumed: always while a dialog shows.
    bool handlePointer(host::PointerInput::Kind kind, double x, double y);
    bool handlePointer(const host::PointerInput& p) { return handlePointer(p.kind, p.x, p.y); }

    // The simulated banner, drawn until cleared; its height is in screen pixels of the device profile.
    struct BannerStrip {
        bool top = false;
        int heightPixels = 0;
        std::string label;
    };
    void setBanner(std::optional<BannerStrip> banner) { banner_ = std::move(banner); }
    const std::optional<BannerStrip>& banner() const { return banner_; }

    // Something to draw: a dialog or the banner.
    bool hasContent() const { return isShowing() || banner_.has_value(); }
    // Draws the banner and the shown dialog; returns whether anything was drawn.
    bool draw(cairo_t* cr, double stageW, double stageH) const;
    // What draw() would show now, as parts of a cached layer (the host redraws only the parts that
    // changed): the banner, the shown dialog, its countdown line and each of its buttons. Empty when
    // nothing shows.
    std::vector<render::LayerPart> parts(double stageW, double stageH) const;
    // The buttons of the shown dialog where draw() puts them.
    std::vector<std::pair<std::string, Rect>> buttonRects(double stageW, double stageH) const;

    // No dialogs, no banner, counters at 0.
    void resetForTests();

private:
    bool activate(DialogId id, const std::string& buttonId, bool force);
    std::deque<std::pair<DialogId, std::shared_ptr<SystemDialog>>> dialogs_;
    std::optional<BannerStrip> banner_;
    DialogId nextId_ = 1;
    int shown_ = 0;
    std::string pressed_;                  // button under the pointer's down, while it is held
    double stageW_ = 1365, stageH_ = 768;  // the stage size pointer input is laid out for
    // Where draw() put the shown dialog's countdown line (it follows the text above it).
    struct StatusBox {
        DialogId dialog = 0;
        double stageW = 0, stageH = 0;
        Rect rect;
    };
    mutable StatusBox statusBox_;
};

}  // namespace rt::services
