/*
 * Swaps a custom hand item for the system pointer while the pointer is over a registered control,
 * and back when it leaves. add() hangs three listeners on the control: roll-over and roll-out
 * reach onOver() and onOut(), and removal from the stage reaches onRemoved(), which drops the
 * control from both registries. The static and dynamic registries are handled alike and differ
 * only in which calls fill and clear them. The hand item is held weakly, and without a live one
 * the roll handlers do nothing.
 */
#include "game/webgame/common/CursorManager.h"

#include <algorithm>

#include "game/webgame/common/SystemPointer.h"
#include "runtime/core/Event.h"
#include "runtime/display/InputEvents.h"

namespace game::webgame {

namespace {
std::unique_ptr<CursorManager>& slot() {
    static std::unique_ptr<CursorManager> instance;
    return instance;
}
}  // namespace

CursorManager& CursorManager::getInstance() {
    if (!slot()) slot() = std::make_unique<CursorManager>();
    return *slot();
}

void CursorManager::resetForTests() {
    if (!slot()) return;
    // Clearing first takes the listeners off controls that outlive the instance.
    slot()->clearAllStatic();
    slot()->clearAllDynamic();
    slot().reset();
}

void CursorManager::add(Registry& reg, const std::shared_ptr<rt::DisplayObject>& control) {
    if (!control) return;
    // Dead entries go first: a new control may be created at the address of a destroyed one, and
    // the raw comparison below would then take it for already registered.
    std::erase_if(reg, [](const Entry& e) { return e.control.expired(); });
    auto it = std::find_if(reg.begin(), reg.end(), [&](const Entry& e) { return e.raw == control.get(); });
    if (it != reg.end()) return;
    Entry e;
    e.control = control;
    e.raw = control.get();
    const rt::DisplayObject* raw = control.get();
    // The listeners live on the control and capture nothing that keeps it alive.
    e.over = control->addEventListener(rt::MouseEvent::ROLL_OVER, [](rt::Event&) {
        // The instance is looked up at call time, so no listener holds a pointer to a manager that
        // was reset.
        if (slot()) slot()->onOver();
    });
    e.out = control->addEventListener(rt::MouseEvent::ROLL_OUT, [](rt::Event&) {
        if (slot()) slot()->onOut();
    });
    e.removed = control->addEventListener(rt::Event::REMOVED_FROM_STAGE, [raw](rt::Event& ev) {
        // Only the control's own removal counts, not an event whose target is another object.
        if (ev.target() == raw && slot()) slot()->onRemoved(raw);
    });
    reg.push_back(std::move(e));
}

void CursorManager::unlisten(Entry& e) {
    if (auto c = e.control.lock()) {
        c->removeEventListener(e.over);
        c->removeEventListener(e.out);
        c->removeEventListener(e.removed);
    }
}

void CursorManager::remove(Registry& reg, const rt::DisplayObject* control) {
    auto it = std::find_if(reg.begin(), reg.end(), [&](const Entry& e) { return e.raw == control; });
    // onRemoved() relies on this: it tries both registries, though the control may be in just one.
    if (it == reg.end()) return;
    unlisten(*it);
    reg.erase(it);
}

void CursorManager::clear(Registry& reg) {
    for (auto& e : reg) unlisten(e);
    reg.clear();
}

void CursorManager::addStatic(const std::shared_ptr<rt::DisplayObject>& control) { add(staticDic, control); }
void CursorManager::addDynamic(const std::shared_ptr<rt::DisplayObject>& control) { add(dynamicDic, control); }
void CursorManager::removeStatic(const std::shared_ptr<rt::DisplayObject>& control) {
    remove(staticDic, control.get());
}
void CursorManager::removeDynamic(const std::shared_ptr<rt::DisplayObject>& control) {
    remove(dynamicDic, control.get());
}
void CursorManager::clearAllStatic() { clear(staticDic); }
void CursorManager::clearAllDynamic() { clear(dynamicDic); }

void CursorManager::addHandsItem(const std::shared_ptr<rt::DisplayObject>& item) {
    m_handsItem = item;
    // Setting an item leaves the system pointer as it is; the next roll-out from a registered
    // control hides it.
    if (!item) SystemPointer::show();
}

void CursorManager::onOver() {
    auto hand = m_handsItem.lock();
    if (!hand) return;
    hand->setVisible(false);
    SystemPointer::show();
}

void CursorManager::onOut() {
    auto hand = m_handsItem.lock();
    if (!hand) return;
    hand->setVisible(true);
    SystemPointer::hide();
}

void CursorManager::onRemoved(const rt::DisplayObject* control) {
    remove(staticDic, control);
    remove(dynamicDic, control);
}

bool CursorManager::hasStatic(const rt::DisplayObject* control) const {
    return std::any_of(staticDic.begin(), staticDic.end(),
                       [&](const Entry& e) { return e.raw == control && !e.control.expired(); });
}

bool CursorManager::hasDynamic(const rt::DisplayObject* control) const {
    return std::any_of(dynamicDic.begin(), dynamicDic.end(),
                       [&](const Entry& e) { return e.raw == control && !e.control.expired(); });
}

std::size_t CursorManager::staticCount() const {
    // Entries of destroyed controls stay in the list until the next add(), so they are left out of
    // the count.
    return std::size_t(std::count_if(staticDic.begin(), staticDic.end(), [](const Entry& e) { return !e.control.expired(); }));
}

std::size_t CursorManager::dynamicCount() const {
    return std::size_t(std::count_if(dynamicDic.begin(), dynamicDic.end(), [](const Entry& e) { return !e.control.expired(); }));
}

}  // namespace game::webgame
