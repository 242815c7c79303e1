#pragma once
// The common state of a find tool: how many targets it started with and how many it has found,
// whether it is complete or locked, the indicator box shown while it is held, its sound names and
// the progress bar it drives. The tool is an event source: "open" at every accepted press,
// "select" at every find, "complete" when its last target has faded.
#include <memory>
#include <string>

#include "game/webgame/commonLink/IProgressBar.h"
#include "game/webgame/interfaces/IDispose.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"

namespace game::steps {

class AbstractHelp : public rt::EventDispatcher, public webgame::IDispose {
public:
    static constexpr const char* OPEN = "open";
    static constexpr const char* SELECT = "select";
    static constexpr const char* COMPLETE = "complete";

    void setProgressBar(webgame::IProgressBar* bar) { m_progressBar = bar; }
    virtual void start() {}
    void setBox(const std::shared_ptr<rt::MovieClip>& boxMC, int boxIndex);
    void setSound(std::string itemSoundName, std::string completeSoundName, std::string completeEffectName);
    // Hides the bar.
    virtual void stopTool();

    int total() const { return m_total; }
    void setTotal(int v);
    int index() const { return m_index; }
    void setIndex(int v);
    bool isComplete() const { return m_isComplete; }
    void setIsComplete(bool v) { m_isComplete = v; }
    bool lock() const { return m_lock; }
    void setLock(bool v) { m_lock = v; }
    void dispose() override {}

protected:
    // Shows or hides the box, in both cases on this tool's frame.
    void setBoxVisible(bool v);
    bool boxVisible() const;
    // Shows the bar with this tool's total and found count.
    void freshProgressBar();

    webgame::IProgressBar* m_progressBar = nullptr;
    std::string m_itemSoundName;
    std::string m_comleteSoundName;
    std::string m_completeEffectName;
    std::shared_ptr<rt::MovieClip> m_boxMC;
    int m_boxIndex = 0;
    int m_total = 0;
    int m_index = 0;
    bool m_isComplete = false;
    bool m_lock = false;
};

}  // namespace game::steps
