#pragma once
// A horizontal slider: a track (at x 0, its width the length of the range), a thumb dragged along
// it and an optional fill bar "index" whose horizontal scale shows the filled share; a numeric
// range with snapping, and SliderEvents sent from the control itself.
//
// The control wires itself once, when it first reaches the stage; leaving the stage (or dispose())
// takes its handlers away for good. A press on the thumb drags it; a click on the track sets the
// value where it was clicked.
#include <memory>
#include <optional>
#include <string>

#include "game/webgame/interfaces/IDispose.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"

namespace game::webgame {

class Slider : public rt::MovieClip, public IDispose {
public:
    Slider();
    ~Slider() override;

    double minimum() const { return m_minimum; }
    void setMinimum(double v);
    double maximum() const { return m_maximum; }
    void setMaximum(double v);
    double value() const { return m_value; }
    // Through the value rule without an input type: never sends CHANGE.
    void setValue(double v) { applyValue(v); }
    double snapInterval() const { return m_snapInterval; }
    void setSnapInterval(double v) { m_snapInterval = v; }
    bool liveDragging() const { return m_liveDragging; }

    void dispose() override;
    // Places the thumb and the fill bar from the value.
    virtual void positionThumb();

    // The value rule: snaps and clamps v, sends CHANGE when it changed and either a click target is
    // given (live dragging) or the input is the keyboard, then places the thumb.
    void applyValue(double v, const std::string& inputType = "", const std::string& clickTarget = "",
                    int keyCode = 0);
    // Round to nearest, halves upward.
    static double roundHalfUp(double v);

    std::shared_ptr<rt::DisplayObject> track, thumb, index;

private:
    void wire();
    void unwire();
    double valueAtStageX(double stageX) const;
    void onThumbDown();
    void onStageMove(double stageX);
    void onStageUp();
    void onTrackClick(double stageX);
    void send(const char* type, const std::string& clickTarget, const std::string& inputType, int keyCode = 0);

    double m_minimum = 0, m_maximum = 100, m_value = 50, m_snapInterval = 1;
    bool m_liveDragging = true;
    bool m_wired = false, m_inert = false;
    rt::ListenerId m_addedId = 0, m_removedId = 0, m_thumbDownId = 0, m_trackClickId = 0;
    rt::ListenerId m_stageMoveId = 0, m_stageUpId = 0;
    std::weak_ptr<rt::DisplayObject> m_dragStage;
};

}  // namespace game::webgame
