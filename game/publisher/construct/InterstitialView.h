#pragma once
// The publisher interstitial on screen: a still picture of the screen under a coloured veil, and the
// panel (creative button, frame, close button, extra elements) laid out by the template, rising from
// below and leaving upwards. Every other child of the stage is hidden while it is up and comes back
// as it was. The panel can always be closed: built-in pictures stand in for missing ones, the close
// button stays inside the stage above every other element, and when it still cannot be pressed the
// back key closes the panel as the button would.
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/Scheduler.h"
#include "runtime/core/Value.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace game::publisher {

class InterstitialAds;

class InterstitialView {
public:
    using Click = std::function<void(const rt::Value& game)>;

    InterstitialView(InterstitialAds& owner, Click click);
    ~InterstitialView();
    InterstitialView(const InterstitialView&) = delete;
    InterstitialView& operator=(const InterstitialView&) = delete;

    // Lays out the first game of the data, when there is one.
    void redraw();
    // Keeps the container and the delay and asks for the display.
    void show(const std::shared_ptr<rt::Stage>& container, double delayMs);
    // Whether the panel is on the stage.
    bool visible() const;
    // true: schedules the display after the delay; false: takes everything off the stage at once.
    void setVisible(bool on);

    bool redrawed = false;

    // --- for tests ---
    const std::shared_ptr<rt::Sprite>& panel() const { return panel_; }
    const std::shared_ptr<rt::Shape>& veil() const { return veil_; }
    const std::shared_ptr<rt::Bitmap>& creative() const { return creativeBmp_; }
    const std::shared_ptr<rt::Bitmap>& framePicture() const { return frameBmp_; }
    const std::shared_ptr<rt::Bitmap>& closePicture() const { return closeBmp_; }
    const std::shared_ptr<rt::Sprite>& closeButton() const { return btnClose_; }
    const std::shared_ptr<rt::Sprite>& creativeButton() const { return btnCreative_; }
    const std::vector<std::shared_ptr<rt::DisplayObject>>& extras() const { return extras_; }
    double veilOpacity() const { return veilAlpha_; }
    double veilTarget() const { return veilTarget_; }
    bool closing() const { return closing_; }
    void pressCreative();
    void pressClose() { closing_ = true; }
    // Whether the close button can be pressed: it shows a picture of at least MIN_CLOSE_SIDE units a
    // side on the panel's design stage.
    bool closeReachable() const;
    static constexpr double MIN_CLOSE_SIDE = 16;

private:
    void applyTemplate();
    void hideStage();
    void onFrame();
    void drawVeil();
    void hideNow();
    void keepCloseInside();
    void listenForBack(const std::shared_ptr<rt::Stage>& stage);
    void stopListeningForBack();

    InterstitialAds& owner_;
    Click click_;
    rt::Value game_;
    std::weak_ptr<rt::Stage> container_;
    bool everContainer_ = false;
    bool handlersAttached_ = false;
    double delayMs_ = 100;
    bool closing_ = false;
    rt::TaskId waiting_ = 0;
    double veilAlpha_ = 0, veilTarget_ = 1;
    std::uint32_t veilColor_ = 0;
    std::weak_ptr<rt::Stage> keyStage_;
    rt::ListenerId backListener_ = 0;
    std::shared_ptr<rt::Bitmap> still_;
    std::vector<std::weak_ptr<rt::DisplayObject>> hidden_;
    std::vector<std::shared_ptr<rt::DisplayObject>> extras_;

    std::shared_ptr<rt::Sprite> panel_;
    std::shared_ptr<rt::Shape> veil_;
    std::shared_ptr<rt::Sprite> btnCreative_;
    std::shared_ptr<rt::Bitmap> creativeBmp_;
    std::shared_ptr<rt::Bitmap> frameBmp_;
    std::shared_ptr<rt::Sprite> btnClose_;
    std::shared_ptr<rt::Bitmap> closeBmp_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace game::publisher
