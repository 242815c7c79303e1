#pragma once
// A registry of named countdowns driven by the displayed frames of a frame source (the root).
// The per-frame handler is registered only while at least one countdown is stored.
#include <map>
#include <memory>
#include <string>

#include "game/webgame/dataVo/TimeItem.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/DisplayObject.h"

namespace game::webgame {

class TimeManager {
public:
    ~TimeManager();

    void init(const std::shared_ptr<rt::DisplayObject>& frameSource);
    // Starts a countdown, replacing one under the same key (which then never calls back).
    // Fails with std::logic_error "请先初始化[TimeManager]" before init() and
    // "时间管理需要一个key值" for an item without a key.
    void addItem(const std::shared_ptr<TimeItem>& item);
    std::shared_ptr<TimeItem> removeItem(const std::string& key);
    void setActive(const std::string& key, bool active);
    bool getActive(const std::string& key) const;
    bool hasItem(const std::string& key) const;
    std::shared_ptr<TimeItem> getItem(const std::string& key) const;
    // The time left as "mm : ss"; "" when there is no such countdown.
    std::string getItemDes(const std::string& key) const;

    bool isRunning() const { return m_isRunning; }
    // Forgets every countdown and the frame source.
    void reset();

private:
    void onFrame();
    void startHandler();
    void stopHandler();

    std::weak_ptr<rt::DisplayObject> m_sp;
    std::map<std::string, std::shared_ptr<TimeItem>> m_timeDic;
    bool m_isRunning = false;
    rt::ListenerId m_listener = 0;
};

}  // namespace game::webgame
