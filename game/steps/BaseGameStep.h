#pragma once
// The base of the mode-select, patient-select and germ-search steps: a Next button that stays
// hidden until the step's task is done, and a one-time gold reward graded by the time taken.
#include <memory>
#include <vector>

#include "game/webgame/interfaces/IGameStep.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"

namespace game::steps {

class BaseGameStep : public rt::MovieClip, public webgame::IGameStep {
public:
    // Finds "btnNext" in main, arms and hides it, refreshes the gold counters, starts the clock.
    void init(rt::DisplayObjectContainer& main);
    void dispose() override;

    // The reward class (1, 2 or 3) for a cost in whole seconds against a standard time.
    static int gradeFor(int costSeconds, int standardSeconds);

    int costTime() const { return m_costTime; }
    bool disposed() const { return disposed_; }
    bool hasGotGold() const { return m_hasGetGold; }

protected:
    // Shows Next (when asked), computes the time taken and gives the reward once.
    void showNext(bool withNext = true);
    void setScroe();
    // Seconds a child may take for the best reward; a step that grades time must supply it.
    virtual int standardTime() const;
    virtual std::vector<int> getCostList() const { return {80, 120, 160}; }
    void __nextClick();

    std::shared_ptr<rt::DisplayObject> m_btnNext;
    bool disposed_ = false;

private:
    int getGoldType() const;

    bool m_hasGetGold = false;
    int m_costTime = 0;
    double m_startTime = 0;
    rt::ListenerId nextId_ = 0;
};

}  // namespace game::steps
