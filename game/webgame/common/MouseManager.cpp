/*
 * Keeps a library clip on the pointer as a hand cursor. Init() puts two listeners on the stage,
 * and both call follow(), which moves the hand to the pointer unless it is locked. addHandClass()
 * needs that stage, so Init() must come first. Adding a hand hides the system pointer and removing
 * it shows the pointer again, so the two are switched together. reset() takes away the hand and
 * the listeners, and a new Init() is then needed.
 */
#include "game/webgame/common/MouseManager.h"

#include "game/webgame/common/SystemPointer.h"
#include "runtime/art/Library.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"

namespace game::webgame {

namespace {
constexpr const char* kLog = "[MouseManager] ";
}

// The stage may outlive the manager, and its listeners capture this, so they must be taken off.
MouseManager::~MouseManager() { reset(); }

void MouseManager::Init(const std::shared_ptr<rt::Stage>& stage, const std::shared_ptr<rt::DisplayObject>& root) {
    if (auto old = m_stage.lock()) {
        old->removeEventListener(m_moveListener);
        old->removeEventListener(m_frameListener);
    }
    m_stage = stage;
    m_root = root;
    if (!stage) return;
    // Pointer moves reach the stage by bubbling; enterFrame keeps the hand on the pointer when the
    // pointer did not move but the hand was unlocked.
    m_moveListener = stage->addEventListener(rt::MouseEvent::MOUSE_MOVE, [this](rt::Event&) { follow(); });
    m_frameListener = stage->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { follow(); });
}

std::shared_ptr<rt::MovieClip> MouseManager::addHandClass(const std::string& className, const std::string& key) {
    auto stage = m_stage.lock();
    if (!stage) {
        rt::log(kLog, "Init() was not called; no hand for '" + className + "'");
        return nullptr;
    }
    auto& lib = rt::art::Library::instance();
    if (!lib.hasDefinition(className)) {
        rt::log(kLog, "no hand class '" + className + "'; skipped");
        return nullptr;
    }
    auto hand = lib.createAs<rt::MovieClip>(className);
    if (!hand) {
        rt::log(kLog, "hand class '" + className + "' is not a clip; skipped");
        return nullptr;
    }
    // The old hand goes only once the new clip exists, so a failed request leaves it in place.
    // This call may show the system pointer, hence the hide() further down.
    RemoveHand();
    m_hand = hand;
    m_handKey = key;
    m_lockMove = false;
    hand->setMouseEnabled(false);
    hand->setMouseChildren(false);
    stage->addChild(hand);
    // Places the hand at once; otherwise it would stay at its starting position until the next
    // move or frame.
    follow();
    SystemPointer::hide();
    return hand;
}

void MouseManager::RemoveHand(rt::Point) {
    if (!m_hand) return;
    if (auto* parent = m_hand->parent()) parent->removeChild(m_hand.get());
    m_hand.reset();
    m_handKey.clear();
    m_lockMove = false;
    SystemPointer::show();
}

double MouseManager::MouseX() const {
    auto stage = m_stage.lock();
    return stage ? stage->mouseX() : 0;
}

double MouseManager::MouseY() const {
    auto stage = m_stage.lock();
    return stage ? stage->mouseY() : 0;
}

void MouseManager::setLockMove(bool v) {
    m_lockMove = v;
    if (!v) follow();
}

void MouseManager::follow() {
    if (!m_hand || m_lockMove) return;
    auto stage = m_stage.lock();
    if (!stage) return;
    // The hand is a child of the stage, so stage coordinates are its parent's.
    if (auto* parent = m_hand->parent(); parent && parent != stage.get()) {
        // A hand moved into another container needs that parent's coordinates: with an unscaled
        // parent at x 100, a pointer at 250 gives 150.
        rt::Point p = parent->globalToLocal({stage->mouseX(), stage->mouseY()});
        m_hand->setX(p.x);
        m_hand->setY(p.y);
        return;
    }
    m_hand->setX(stage->mouseX());
    m_hand->setY(stage->mouseY());
    // Stay above dialogs and covers added later.
    if (stage->getChildIndex(m_hand.get()) != stage->numChildren() - 1) stage->addChild(m_hand);
}

void MouseManager::reset() {
    RemoveHand();
    if (auto stage = m_stage.lock()) {
        stage->removeEventListener(m_moveListener);
        stage->removeEventListener(m_frameListener);
    }
    m_moveListener = m_frameListener = 0;
    m_stage.reset();
    m_root.reset();
}

}  // namespace game::webgame
