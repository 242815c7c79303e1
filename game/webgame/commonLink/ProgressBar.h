#pragma once
// A progress bar whose fill mcMask (horizontal scale 0..1 is the shown share) swings towards the
// done share on a damped spring, frame by frame, while a total is set.
//
// When the art also holds a child "barFill", mcMask becomes its mask, so the spring's overshoot
// past full stays inside the bar.
#include <memory>

#include "game/webgame/commonLink/IProgressBar.h"
#include "runtime/display/MovieClip.h"

namespace game::webgame {

class ProgressBar : public rt::MovieClip, public IProgressBar {
public:
    ProgressBar();

    void init() override { m_hasShow = false; }
    void setTotal(int total) override;
    int total() const override { return m_total; }
    void setValue(int value) override;
    int value() const override { return m_currentValue; }
    bool hasDone() const override { return m_currentValue >= m_total; }
    // Stops the per-frame update.
    void remove();
    // Once per init(): scales the bar in from 0 with an elastic ease.
    void show() override;
    // Scales the bar out to 0 (it stays visible at scale 0).
    void hide() override;
    void setVisible(bool v) override { rt::MovieClip::setVisible(v); }
    bool visible() const override { return rt::MovieClip::visible(); }

    // One step of the fill's spring (run every frame). While the fill moves it hints the mask's
    // place at the next step (rt::hintPlaceSoon), for its raster to be made between frames;
    // so do setTotal() and setValue(), which move the spring's target.
    void step();
    // The fill's speed in percent of the full bar per frame.
    double speed() const { return m_xs; }

    std::shared_ptr<rt::DisplayObject> mcMask;

    static constexpr double kShowSeconds = 10.0 / 24;

private:
    // One step of the spring from scale towards target (percent of the full bar), xs its speed.
    double springStep(double scale, double target, double& xs) const;
    double target() const;  // the done share in percent (a total is set)
    // Hints the mask's place at the next step (see step()).
    void hintNextStep();

    int m_total = 0;
    int m_currentValue = 0;
    double m_accel = 0.8;
    double m_convert = 0.5;
    double m_xs = 0;
    bool m_hasShow = false;
    rt::ListenerId m_frameListener = 0;
};

}  // namespace game::webgame
