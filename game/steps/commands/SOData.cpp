/*
 * Reads and changes the saved gold, comma lists and counters, all through the shared store, so no
 * state is held here. Gold changes end in the int overload of goldChange, which checks, stores and
 * then announces them; the list and counter calls store without sending anything.
 */
#include "game/steps/commands/SOData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/ShareObjectManager.h"
#include "game/webgame/type/SaveType.h"
#include "runtime/core/Strings.h"
#include "game/webgame/utils/ArrayUtils.h"
#include "runtime/core/Log.h"

namespace game::steps {

namespace {
constexpr const char* kLog = "[SOData] ";
using game::webgame::SaveType;
using game::webgame::ShareObjectManager;

bool refuse() {
    rt::log(kLog, "gold has error");
    return false;
}
}  // namespace

// The presence checks keep values saved by an earlier run from being reset.
SOData::SOData() {
    auto& store = ShareObjectManager::getInstance();
    if (!store.hasShareData(SaveType::SCORE)) store.setShareData(SaveType::SCORE, 0);
    if (!store.hasShareData(SaveType::TOOL_NOSE)) store.setShareData(SaveType::TOOL_NOSE, "");
}

bool SOData::goldChange(int change) {
    // Summed in 64 bits so a large change cannot overflow: 10 gold and -15 give -5, refused, while
    // a sum above INT_MAX is capped.
    long long sum = (long long)myGoldNum() + change;
    if (sum < 0) return refuse();
    sum = std::min<long long>(sum, INT_MAX);
    ShareObjectManager::getInstance().setShareData(SaveType::SCORE, int(sum));
    // Sent after the store, so a listener reading it finds the new value.
    game::webgame::API::eventListener().send(game::webgame::GameType::FRESH_GOLD);
    return true;
}

bool SOData::goldChange(const rt::Value& change) {
    double d = rt::toNumber(change);
    if (!std::isfinite(d)) return refuse();
    // Clamped before the cast, since converting an out-of-range double to int is undefined; -2.7
    // becomes -2.
    d = std::trunc(std::clamp(d, double(INT_MIN), double(INT_MAX)));
    return goldChange(int(d));
}

int SOData::myGoldNum() { return ShareObjectManager::getInstance().gold(); }

std::string SOData::listOf(const std::string& key) {
    rt::Value v = ShareObjectManager::getInstance().getShareData(key);
    if (v.is_null()) return "";  // an absent list is an empty one
    return rt::toString(v);
}

bool SOData::hasLock(const std::string& key, const std::string& index) {
    // Splitting first makes "1" be sought among whole entries, not inside "12".
    return game::webgame::ArrayUtils::container(rt::splitText(listOf(key), ','), index) >= 0;
}

void SOData::unLock(const std::string& key, const std::string& index) {
    std::string list = listOf(key);
    // "1,2" with index "3" becomes "1,2,3"; an index already listed is appended again.
    list = list.empty() ? index : list + "," + index;
    ShareObjectManager::getInstance().setShareData(key, list);
}

int SOData::getIntValue(const std::string& key) {
    return rt::toInt(ShareObjectManager::getInstance().getShareData(key));
}

void SOData::setIntValue(const std::string& key, int change) {
    // Adds to the stored value and stops at 0 instead of refusing: 3 with -5 stores 0.
    long long v = std::max<long long>(0, (long long)getIntValue(key) + change);
    ShareObjectManager::getInstance().setShareData(key, int(std::min<long long>(v, INT_MAX)));
}

void SOData::setIntValueDir(const std::string& key, int value) {
    ShareObjectManager::getInstance().setShareData(key, value);
}

int SOData::getScoreByType(int type) {
    static constexpr int kTable[] = {-5, 5, 10, 15, 20};
    if (type < 0 || type >= int(std::size(kTable))) {
        rt::log(kLog, "getScoreByType: no score for type " + std::to_string(type));
        return 0;
    }
    return kTable[type];
}

}  // namespace game::steps
