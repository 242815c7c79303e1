/*
 * Runs keyed countdowns from a frame event: each frame recomputes the time left from the clock, so
 * a slow or skipped frame does not stretch a countdown. init has to supply the frame source before
 * an item can be added. Adding an item starts the frame handler and removing the last one stops
 * it. Items are shared with the caller, who can read the time left from them.
 */
#include "game/webgame/common/TimeManager.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/core/Event.h"

namespace game::webgame {

namespace {
double now() { return rt::clock().nowMs(); }

std::string twoDigits(long long v) {
    std::string digits = std::to_string(v);
    if (v < 10) digits.insert(digits.begin(), '0');
    return digits;
}
}  // namespace

// The frame listener captures this object's plain pointer, so it must be gone before the object
// is.
TimeManager::~TimeManager() { stopHandler(); }

void TimeManager::init(const std::shared_ptr<rt::DisplayObject>& frameSource) {
    // The handler is taken off first, while m_sp still points to the old source; afterwards the
    // listener id would be applied to the wrong object.
    stopHandler();
    m_sp = frameSource;
    if (!m_timeDic.empty()) startHandler();
}

void TimeManager::addItem(const std::shared_ptr<TimeItem>& item) {
    if (m_sp.expired()) throw std::logic_error("请先初始化[TimeManager]");
    if (!item || !item->key) throw std::logic_error("时间管理需要一个key值");
    const std::string key = *item->key;
    m_timeDic.erase(key);
    item->startTime = item->stopTime = now();
    item->isActive = true;
    m_timeDic[key] = item;
    startHandler();
}

std::shared_ptr<TimeItem> TimeManager::removeItem(const std::string& key) {
    auto it = m_timeDic.find(key);
    std::shared_ptr<TimeItem> item;
    if (it != m_timeDic.end()) {
        item = it->second;
        m_timeDic.erase(it);
    }
    if (m_timeDic.empty()) stopHandler();
    return item;
}

void TimeManager::setActive(const std::string& key, bool active) {
    auto item = getItem(key);
    if (!item || item->isActive == active) return;
    if (!active) {
        item->stopTime = now();
    } else {
        // Moves the start forward by the length of the pause. Started at 1000, paused at 4000 and
        // resumed at 9000, it gets start 6000, so the 5000 ms of pause do not count.
        item->startTime += now() - item->stopTime;
    }
    item->isActive = active;
}

bool TimeManager::getActive(const std::string& key) const {
    auto item = getItem(key);
    return item && item->isActive;
}

bool TimeManager::hasItem(const std::string& key) const { return m_timeDic.count(key) != 0; }

std::shared_ptr<TimeItem> TimeManager::getItem(const std::string& key) const {
    auto it = m_timeDic.find(key);
    return it == m_timeDic.end() ? nullptr : it->second;
}

std::string TimeManager::getItemDes(const std::string& key) const {
    auto item = getItem(key);
    if (!item) return "";
    // A countdown without an end call runs on below zero; it reads as "00 : 00" then.
    long long s = item->lastTime > 0 ? item->lastTime / 1000 : 0;
    // Minutes wrap at 60 and hours are not shown: 3725000 ms is 3725 s, which is 62 minutes and 5
    // seconds and reads "02 : 05".
    long long minutes = (s / 60) % 60, seconds = s % 60;
    return twoDigits(minutes) + " : " + twoDigits(seconds);
}

void TimeManager::reset() {
    stopHandler();
    m_timeDic.clear();
    m_sp.reset();
}

void TimeManager::onFrame() {
    // Callbacks may add and remove countdowns: visit the ones stored when the frame began, each
    // only while it is still the one stored under its key.
    std::vector<std::pair<std::string, std::shared_ptr<TimeItem>>> items(m_timeDic.begin(), m_timeDic.end());
    for (auto& [key, item] : items) {
        auto it = m_timeDic.find(key);
        if (it == m_timeDic.end() || it->second != item || !item->isActive) continue;
        item->lastTime = int(std::trunc(item->startTime + item->totalTime - now()));
        if (item->midCallback) item->midCallback();
        if (item->lastTime <= 0 && item->endCallback) {
            // A copy is called, so the callback may replace the item's endCallback without
            // destroying the function that is running.
            auto end = item->endCallback;
            end();
            auto again = m_timeDic.find(key);
            // A different item that the callback stored under the same key is left in place.
            if (again != m_timeDic.end() && again->second == item) removeItem(key);
        }
    }
}

void TimeManager::startHandler() {
    if (m_isRunning) return;
    auto sp = m_sp.lock();
    // If the source no longer exists, m_isRunning stays false, so a later start can try again.
    if (!sp) return;
    m_listener = sp->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
    m_isRunning = true;
}

void TimeManager::stopHandler() {
    if (!m_isRunning) return;
    if (auto sp = m_sp.lock()) sp->removeEventListener(m_listener);
    m_listener = 0;
    m_isRunning = false;
}

}  // namespace game::webgame
