#pragma once
// The hand cursor of the find tools: a library clip shown on the stage above everything, moving
// with the pointer while a tool is held; it can be frozen in place (lockMove) and is taken away by
// RemoveHand. It also reports the pointer position in stage coordinates.
//
// While a hand shows, the system pointer is hidden (SystemPointer). The hand takes no pointer
// input, so presses and hit tests go to what lies under it.
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"

namespace game::webgame {

class MouseManager {
public:
    ~MouseManager();

    void Init(const std::shared_ptr<rt::Stage>& stage, const std::shared_ptr<rt::DisplayObject>& root);
    // A new clip of the library class, replacing any hand shown before; null (logged) when the
    // class is missing. key names the hand (the find tools pass the class name again).
    std::shared_ptr<rt::MovieClip> addHandClass(const std::string& className, const std::string& key);
    // Takes the current hand away; without one nothing changes. The point (the tool's origin in
    // stage coordinates) is not needed: the next press asks for a fresh hand.
    void RemoveHand(rt::Point toolOrigin = {});

    double MouseX() const;
    double MouseY() const;
    bool lockMove() const { return m_lockMove; }
    void setLockMove(bool v);

    const std::shared_ptr<rt::MovieClip>& hand() const { return m_hand; }
    const std::string& handKey() const { return m_handKey; }
    // Forgets stage, root and hand (tests).
    void reset();

private:
    void follow();
    std::weak_ptr<rt::Stage> m_stage;
    std::weak_ptr<rt::DisplayObject> m_root;
    std::shared_ptr<rt::MovieClip> m_hand;
    std::string m_handKey;
    bool m_lockMove = false;
    rt::ListenerId m_moveListener = 0;
    rt::ListenerId m_frameListener = 0;
};

}  // namespace game::webgame
