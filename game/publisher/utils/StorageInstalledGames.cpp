/*
 * Keeps a list of game keys in memory and mirrors it, as comma-joined text, in storage that
 * sibling games also use. Construction settles the rights, probes the outer folders, loads the
 * list and adds the own key, and the later steps lean on the flags set before them. readPlaces
 * merges the stored copies and save writes them back; both choose the places by the same flags, so
 * the two must change together. New keys enter through addKey, which refuses what a later read
 * could not give back.
 */
#include "game/publisher/utils/StorageInstalledGames.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "game/privacy/AdvertConsent.h"
#include "game/publisher/utils/AppGroup.h"
#include "runtime/core/Log.h"
#include "runtime/core/Value.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/storage/Folders.h"
#include "runtime/storage/LengthPrefixed.h"
#include "runtime/storage/SharedObject.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[StorageInstalledGames] ";

std::string filePath() { return std::string(StorageInstalledGames::DIRECTORY) + "/" + StorageInstalledGames::FILE_NAME; }

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::string piece;
    std::stringstream ss(text);
    while (std::getline(ss, piece, ',')) out.push_back(piece);
    // getline yields no piece after a final comma, so it is added here: "a," gives "a" and an
    // empty piece. This keeps the parallel lists of the scan aligned by position.
    if (!text.empty() && text.back() == ',') out.emplace_back();
    return out;
}

std::string join(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& k : list) out += (out.empty() ? "" : ",") + k;
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// A package id that may become part of a folder path: dotted parts of letters, digits and "_", each
// starting with a letter ("com.orvandi.dentist").
bool isPackageId(const std::string& id) {
    if (id.empty()) return false;
    bool partStart = true;
    for (char c : id) {
        if (c == '.') {
            // A dot where a part should start ends the check, so ".a" and "a..b" fail here, while
            // "a." fails at the final return. With "/" refused as well, an id cannot climb out of
            // the folder it is appended to.
            if (partStart) return false;
            partStart = true;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (partStart ? !letter : !(letter || digit || c == '_')) return false;
        partStart = false;
    }
    return !partStart;
}

bool appleDevice() {
    const std::string& maker = rt::device::manufacturer();
    return maker.find("Mac") != std::string::npos || maker.find("iOS") != std::string::npos;
}

}  // namespace

// The order matters: the probe needs the write right, and loadList needs the read right and the
// probe's answer. The own key comes last because loadList replaces the whole list; a key already
// loaded is then recognised and causes no write.
StorageInstalledGames::StorageInstalledGames(const std::string& ownKey) {
    loadStorageRights();
    _externalWrite = externalWriteProbe(_enabledWrite, DIRECTORY);
    loadList();
    addKey(ownKey);
}

bool StorageInstalledGames::externalWriteProbe(bool right, const std::string& directory) {
    if (!right || appleDevice()) return false;
    const std::string probe = directory + "/" + PROBE_FILE;
    // Tries a real write instead of asking about permissions; the probe file is attempted only
    // once the directory call has succeeded.
    return rt::storage::createDirectory(rt::storage::Folder::Documents, directory) &&
           rt::storage::writeBytes(rt::storage::Folder::Documents, probe, {});
}

void StorageInstalledGames::loadStorageRights() {
    // Settled before the consent check, so the choice of store is known even when the method
    // returns early. The flag is only ever raised here, not lowered.
    if (AppGroup::hasInstance() && AppGroup::instance().isEnabled()) {
        _enabledAppGroup = true;
        rt::log(kLog, "AppGroup ENABLED");
    }
    auto consent = privacy::AdvertConsent::instance();
    // Without a consent object both rights keep their values, which are false in a new registry.
    if (!consent) {
        rt::log(kLog, "no consent yet; rights stay as they are");
        return;
    }
    _enabledWrite = consent->createPersonalisedAdsSupported();
    rt::log(kLog, _enabledWrite ? "Writing Enabled!" : "Writing Disabled!");
    _enabledRead = consent->selectPersonalisedAdsSupported();
    rt::log(kLog, _enabledRead ? "Reading Enabled" : "Reading Disabled");
}

void StorageInstalledGames::addText(std::vector<std::string>& list, const std::string& text) {
    if (text.empty()) return;
    std::vector<std::string> pieces = split(text);
    // With "abc" already listed, the text "xyz,ab,abc,def" adds "def" and then "xyz": "abc" is a
    // duplicate and "ab" too short. Because pieces are taken backwards while join writes forwards,
    // the order may change between runs and nothing should depend on it.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->size() >= 3 && !contains(list, *it)) list.push_back(*it);
}

std::vector<std::string> StorageInstalledGames::readPlaces() const {
    std::vector<std::string> list;
    // The app-group value replaces the folders and the local store altogether; they are not merged
    // with it.
    if (_enabledAppGroup) {
        if (auto v = AppGroup::instance().getKeyValue(FILE_NAME_APP_GROUP)) addText(list, *v);
        return list;
    }
    using rt::storage::Folder;
    std::vector<Folder> folders{Folder::App};
    if (_externalWrite) folders.insert(folders.end(), {Folder::Documents, Folder::User});
    for (Folder f : folders) {
        if (!rt::storage::exists(f, filePath())) continue;
        if (auto text = rt::storage::readUTFFile(f, filePath())) addText(list, *text);
    }
    const rt::Value& data = rt::SharedObject::getLocal(DIRECTORY)->data();
    // The field counts only when it is present and holds a string; other content is passed over as
    // if the store were empty.
    if (data.contains(STORE_FIELD) && data[STORE_FIELD].is_string()) addText(list, data[STORE_FIELD].get<std::string>());
    return list;
}

void StorageInstalledGames::loadList() {
    if (!_enabledRead) return;
    _istalledGames = readPlaces();
}

void StorageInstalledGames::addKey(const std::string& key) {
    if (!_enabledWrite || contains(_istalledGames, key)) return;
    // A key with a comma would come back from split as two, and a shorter one would be dropped by
    // addText, so neither could survive a save and a load.
    if (key.size() < 3 || key.find(',') != std::string::npos) {
        rt::log(kLog, "a key of fewer than 3 characters or with a comma is not added");
        return;
    }
    _istalledGames.push_back(key);
    save();
}

void StorageInstalledGames::save(const std::string& dropped) {
    if (!_enabledWrite) return;
    // Without the read right the places still hold the sibling games' keys: keep them, so that this
    // game's write does not wipe them. They are written back, never read into the list that is sent.
    std::vector<std::string> toWrite = _istalledGames;
    // If the places hold "aaa,bbb" and this game knows only "ccc", the merge writes "bbb,aaa,ccc".
    // The dropped key is erased after the reading, since the places still contain it at that
    // point.
    if (!_enabledRead) {
        toWrite = readPlaces();
        std::erase(toWrite, dropped);
        for (const auto& k : _istalledGames)
            if (!contains(toWrite, k)) toWrite.push_back(k);
    }
    const std::string text = join(toWrite);
    if (_enabledAppGroup) {
        bool ok = AppGroup::instance().setKeyValue(FILE_NAME_APP_GROUP, text);
        rt::log(kLog, std::string("app group saved: ") + (ok ? "true" : "false"));
        return;
    }
    using rt::storage::Folder;
    std::vector<Folder> folders{Folder::App};
    if (_externalWrite) folders.insert(folders.end(), {Folder::Documents, Folder::User});
    // A failed write is logged and the loop goes on, so one unusable folder does not keep the list
    // from the others or from the local store.
    for (Folder f : folders)
        if (!rt::storage::writeUTFFile(f, filePath(), text)) rt::log(kLog, "could not write a list file; skipped");
    auto store = rt::SharedObject::getLocal(DIRECTORY);
    store->data()[STORE_FIELD] = text;
    if (!store->flush()) rt::log(kLog, "could not flush the list store");
}

void StorageInstalledGames::retrieveInstalledGamesFromExternalFilesDir(const std::string& ownKey,
                                                                     const std::string& packageIds,
                                                                     const std::string& keys) {
    if (!_enabledWrite || !_enabledRead) {
        rt::log(kLog, "scan skipped: it needs both rights");
        return;
    }
    std::vector<std::string> ids = split(packageIds), keyList = split(keys);
    if (ids.size() != keyList.size())
        rt::log(kLog, "package ids and keys differ in length; only the pairs present in both are used");
    std::map<std::string, std::string> table;
    // Pairs are matched by position up to the shorter list. If a key occurs twice, the later
    // package id wins.
    for (std::size_t i = 0; i < std::min(ids.size(), keyList.size()); ++i) {
        if (!isPackageId(ids[i])) {
            rt::log(kLog, "package id " + std::to_string(i + 1) + " is not a dotted name; skipped");
            continue;
        }
        table[keyList[i]] = ids[i];
    }
    auto folder = rt::device::NativeApplication::instance().externalFilesDirectory();
    if (!folder) {
        rt::log(kLog, "no external files folder on this platform; nothing scanned");
        return;
    }
    auto own = table.find(ownKey);
    if (own == table.end()) return;
    const std::string path = folder->string();
    // The parent is whatever stands before the own package id: for "/data/com.a.one/files" and
    // "com.a.one" it is "/data/", so the sibling "com.a.two" is looked for at "/data/com.a.two".
    // If the path lacks the own id there is no parent to go by, and the scan ends.
    const std::size_t at = path.find(own->second);
    if (at == std::string::npos) return;
    const std::string parent = path.substr(0, at);
    for (const auto& [key, packageId] : table)
        if (rt::device::NativeApplication::folderExists(parent + packageId)) addKey(key);
}

std::string StorageInstalledGames::istalledGames() const { return join(_istalledGames); }

void StorageInstalledGames::installedGamesRemoveThis(const std::string& key) {
    if (!_enabledWrite) return;
    auto it = std::find(_istalledGames.begin(), _istalledGames.end(), key);
    if (it == _istalledGames.end()) return;
    _istalledGames.erase(it);
    // The key is passed on so that, without the read right, save does not merge it back in from
    // the places.
    save(key);
}

}  // namespace game::publisher
