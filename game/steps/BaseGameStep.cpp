/*
 * Runs the frame shared by steps that end with a Next button and a timed reward. init starts the
 * clock and must come before showNext, which measures the time, grades it and pays through
 * setScroe. m_hasGetGold makes the payment happen once, however often showNext is called.
 */
#include "game/steps/BaseGameStep.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "game/steps/commands/SOData.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/dataVo/EffectParamVo.h"
#include "game/webgame/utils/TextUpUtis.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"

namespace game::steps {

using webgame::API;
using webgame::GameType;

void BaseGameStep::init(rt::DisplayObjectContainer& main) {
    m_btnNext = main.getChildByName("btnNext");
    if (m_btnNext) {
        // The handler holds a bare this; dispose takes it off again by nextId_.
        nextId_ = m_btnNext->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { __nextClick(); });
        if (auto* sp = dynamic_cast<rt::Sprite*>(m_btnNext.get())) {
            sp->setButtonMode(true);
            sp->setMouseChildren(false);
        }
        m_btnNext->setVisible(false);
    }
    // A change of 0 leaves the amount alone and just refreshes the counters.
    SOData::goldChange(0);
    m_startTime = rt::clock().nowMs();
}

void BaseGameStep::showNext(bool withNext) {
    if (m_btnNext && withNext) m_btnNext->setVisible(true);
    // The cast drops the fraction, so 59.9 seconds count as 59.
    m_costTime = static_cast<int>((rt::clock().nowMs() - m_startTime) / 1000.0);
    rt::log("", "cost:" + std::to_string(m_costTime));
    setScroe();
}

// With a standard of 60 seconds, 59 gives 3, 60 to 89 give 2, and 90 or more gives 1.
int BaseGameStep::gradeFor(int costSeconds, int standardSeconds) {
    if (costSeconds < standardSeconds) return 3;
    if (static_cast<double>(costSeconds) < standardSeconds * 1.5) return 2;
    return 1;
}

int BaseGameStep::getGoldType() const { return gradeFor(m_costTime, standardTime()); }

int BaseGameStep::standardTime() const { throw std::logic_error("this method must be override by subClasses"); }

void BaseGameStep::setScroe() {
    if (m_hasGetGold) return;
    // The class is computed before the reward counts as given: a step without a standard time
    // raises here and keeps its reward for a later, sound call.
    const int type = getGoldType();
    m_hasGetGold = true;

    auto vo = std::make_shared<webgame::EffectParamVo>();
    vo->effectName = "goldEffect";
    vo->goldType = type;
    vo->musicName = "addGoldSound";
    API::eventListener().send(GameType::EFFECT, vo);

    const auto list = getCostList();
    // Classes count from 1 and the list from 0: class 3 takes the third entry, 160 by default. A
    // class beyond a shorter list pays nothing.
    const int amount = (type >= 1 && type <= static_cast<int>(list.size())) ? list[type - 1] : 0;
    if (amount != 0) {
        SOData::goldChange(amount);
        webgame::TextUpUtis::addText(amount);
        auto second = std::make_shared<webgame::EffectParamVo>();
        second->effectName = "GoldEffect";
        API::eventListener().send(GameType::EFFECT, second);
    }
}

void BaseGameStep::__nextClick() {
    API::eventListener().send(GameType::MID_LOADING, {}, std::nullopt, std::string(GameType::NEXT_GAME));
}

void BaseGameStep::dispose() {
    disposed_ = true;
    if (m_btnNext && nextId_) m_btnNext->removeEventListener(nextId_);
    // Zeroed so that a second dispose removes nothing.
    nextId_ = 0;
}

}  // namespace game::steps
