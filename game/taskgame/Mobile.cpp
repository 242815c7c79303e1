#include "game/taskgame/Mobile.h"

#include "game/taskgame/Game.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::taskgame {

Mobile::Mobile() {
    INS = this;
    setMouseEnabled(false);
    setMouseChildren(false);
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) start();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) stopListening();
    });
}

Mobile::~Mobile() {
    stopListening();
    if (INS == this) INS = nullptr;
}

void Mobile::start() {
    stopListening();
    // Gestures arrive as gesture events on the stage; single touches stay pointer events.
    auto* stage = this->stage();
    if (stage) {
        stage_ = stage->self();
        zoomId_ = stage->addEventListener(rt::TransformGestureEvent::GESTURE_ZOOM, [](rt::Event& e) {
            auto* g = dynamic_cast<rt::TransformGestureEvent*>(&e);
            if (!g || !Game::INS) return;
            Game::INS->zx = g->scaleX;
            Game::INS->zy = g->scaleY;
        });
        panId_ = stage->addEventListener(rt::TransformGestureEvent::GESTURE_PAN, [](rt::Event&) {
            if (Game::INS) Game::INS->twoFinger = true;
        });
    }
    accelerometer_ = std::make_shared<rt::device::Accelerometer>();
    accelerometer_->addEventListener(rt::device::AccelerometerEvent::UPDATE, [](rt::Event& e) {
        auto* a = dynamic_cast<rt::device::AccelerometerEvent*>(&e);
        if (!a || !Game::INS) return;
        Game::INS->accelX = a->accelerationX;
        Game::INS->accelY = a->accelerationY;
    });
}

void Mobile::stopListening() {
    if (auto st = stage_.lock()) {
        st->removeEventListener(zoomId_);
        st->removeEventListener(panId_);
    }
    stage_.reset();
    zoomId_ = panId_ = 0;
    accelerometer_.reset();
}

}  // namespace game::taskgame
