/*
 * Reads, writes and deletes single fields of the one store named GAME_NAME through a shared
 * instance made on first use.
 */
#include "game/webgame/common/ShareObjectManager.h"

#include <algorithm>

#include "game/webgame/type/SaveType.h"
#include "runtime/core/Log.h"
#include "runtime/storage/SharedObject.h"

namespace game::webgame {

namespace {
constexpr const char* kLog = "[ShareObjectManager] ";

// A function-local static, built at the first call. The pointer in it may be empty, so
// getInstance() fills it again after a reset; references handed out before the reset are then
// dangling.
std::unique_ptr<ShareObjectManager>& slot() {
    static std::unique_ptr<ShareObjectManager> instance;
    return instance;
}
}  // namespace

ShareObjectManager& ShareObjectManager::getInstance() {
    if (!slot()) slot() = std::make_unique<ShareObjectManager>();
    return *slot();
}

void ShareObjectManager::resetForTests() { slot().reset(); }

void ShareObjectManager::setShareData(const std::string& key, const rt::Value& value) {
    auto so = rt::SharedObject::getLocal(GAME_NAME);
    rt::log(kLog, "setShareData " + key + " = " + value.dump());
    so->data()[key] = value;
    so->flush();
}

rt::Value ShareObjectManager::getShareData(const std::string& key) const {
    auto so = rt::SharedObject::getLocal(GAME_NAME);
    const rt::Value& data = so->data();
    // A missing field and a field holding null both come back as null, so hasShareData() cannot
    // tell them apart.
    rt::Value v = data.is_object() && data.contains(key) ? data[key] : rt::Value(nullptr);
    rt::log(kLog, "getShareData " + key + " = " + v.dump());
    return v;
}

int ShareObjectManager::gold() const { return std::max(0, rt::toInt(getShareData(SaveType::SCORE))); }

bool ShareObjectManager::deleteSharedData(const std::string& key) {
    auto so = rt::SharedObject::getLocal(GAME_NAME);
    rt::Value& data = so->data();
    // Nothing is flushed when there is nothing to erase.
    if (!data.is_object() || !data.contains(key)) return false;
    data.erase(key);
    so->flush();
    return true;
}

}  // namespace game::webgame
