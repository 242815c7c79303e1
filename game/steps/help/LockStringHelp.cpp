/*
 * Keeps a price for each item index and shows the listed items of a screen clip as unlocked.
 * setData stores the clip, the list and the name prefix and runs fresh at once; fresh can be
 * repeated later on the same data. The clip is held weakly, so this object does not keep a closed
 * screen alive.
 */
#include "game/steps/help/LockStringHelp.h"

#include "runtime/core/Log.h"

namespace game::steps {

void LockStringHelp::addCostNum(int index, int gold) { m_goldObj[std::to_string(index)] = gold; }

int LockStringHelp::costOf(int index) const {
    auto it = m_goldObj.find(std::to_string(index));
    // An item with no recorded price costs 0.
    return it == m_goldObj.end() ? 0 : it->second;
}

void LockStringHelp::setData(const std::shared_ptr<rt::DisplayObjectContainer>& container, std::vector<int> lockList,
                             std::string saveType, std::string firstWord) {
    m_container = container;
    m_lockList = std::move(lockList);
    m_saveType = std::move(saveType);
    m_firstWord = std::move(firstWord);
    fresh();
}

void LockStringHelp::fresh() {
    m_eventMap.removeAllListener();
    auto container = m_container.lock();
    if (!container) {
        rt::log("[LockStringHelp] ", "no screen clip set; nothing laid out");
        return;
    }
    for (int n : m_lockList) {
        const std::string index = std::to_string(n);
        auto item = container->getChildByName(m_firstWord + index);
        auto lock = container->getChildByName("lock_" + index);
        auto tag = container->getChildByName("bg_" + index);
        // With prefix "a" and index 3 the names are "a3", "lock_3" and "bg_3". If the item or its
        // lock is absent, the tag stays untouched too; a missing tag only skips the tag.
        if (!item || !lock) continue;
        std::shared_ptr<rt::DisplayObject> text;
        if (tag && tag->asContainer()) text = tag->asContainer()->getChildByName("txt");
        // Every listed item shows unlocked: plain, without its lock and price.
        item->setFilters({});
        lock->setVisible(false);
        if (text) text->setVisible(false);
        if (tag) tag->setVisible(false);
    }
}

void LockStringHelp::dispose() { m_eventMap.removeAllListener(); }

}  // namespace game::steps
