#pragma once
// Lays out the price-tag locks of a screen: for every listed item index N it shows the item
// (prefix + N) plain and hides its lock "lock_N" and its price tag "bg_N" (with the price text
// "txt"). It may offer ParamEvent PARAM_EVENT events with an item index to its listeners.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/webgame/interfaces/IDispose.h"
#include "game/webgame/utils/EventMap.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/DisplayObjectContainer.h"

namespace game::steps {

class LockStringHelp : public rt::EventDispatcher, public game::webgame::IDispose {
public:
    LockStringHelp() = default;

    // Records the price in gold of an item.
    void addCostNum(int index, int gold);
    void setData(const std::shared_ptr<rt::DisplayObjectContainer>& container, std::vector<int> lockList,
                 std::string saveType, std::string firstWord);
    void fresh();
    void dispose() override;

    int costOf(int index) const;
    const std::string& saveType() const { return m_saveType; }

private:
    game::webgame::EventMap m_eventMap;
    std::map<std::string, int> m_goldObj;
    std::weak_ptr<rt::DisplayObjectContainer> m_container;
    std::vector<int> m_lockList;
    std::string m_saveType;
    std::string m_firstWord;
};

}  // namespace game::steps
