#pragma once
// A find tool held by pressing its button: while held, a hand clip of the tool follows the pointer
// (from API.mouseManager) and a per-frame search looks for a target under it; a found target
// freezes the hand and is left to disappear (supplied by a subclass); a release drops the tool.
#include <memory>
#include <string>
#include <vector>

#include "game/steps/Hook.h"
#include "game/steps/downHelp/AbstractHelp.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace game::steps {

class BaseDownHelp : public AbstractHelp {
public:
    ~BaseDownHelp() override;

    // The tool button (it takes the pointer as a whole and shows the hand pointer) and its
    // targets in the order they are searched.
    void setData(const std::shared_ptr<rt::Sprite>& goodMC, std::vector<std::shared_ptr<rt::MovieClip>> downList);
    // Arms the button; the total is the number of targets. A tool without targets could never
    // complete, so it counts as complete from the start.
    void start() override;
    const std::string& handClz() const { return m_handClz; }
    void setHandClz(std::string clz) { m_handClz = std::move(clz); }
    void stopTool() override;
    void dispose() override;

    const std::vector<std::shared_ptr<rt::MovieClip>>& targets() const { return m_downList; }
    const std::shared_ptr<rt::MovieClip>& hand() const { return m_handMC; }
    bool searching() const { return searchHook_.active(); }
    const std::shared_ptr<rt::Sprite>& button() const { return m_goodMC; }

protected:
    void onPress();
    // Looks at the pointer: the first target holding it is found.
    virtual void searchStep();
    // Takes a target as found: the hand stops and plays, the disappearing begins.
    void found(const std::shared_ptr<rt::MovieClip>& target);
    virtual void onHasFind();
    virtual void disappearStep();
    void onRelease();
    // The registration names, for subclasses that take some back.
    Hook releaseHook_, searchHook_, disappearHook_;

    std::string m_handClz;
    std::shared_ptr<rt::Sprite> m_goodMC;
    std::vector<std::shared_ptr<rt::MovieClip>> m_downList;
    std::shared_ptr<rt::MovieClip> m_findMC;
    std::shared_ptr<rt::MovieClip> m_handMC;
    bool disposed_ = false;

private:
    Hook pressHook_;
};

}  // namespace game::steps
