#pragma once
// The registry of the maker's games installed on this device, shared between them: each game adds
// its own key, finds siblings by their package folders beside its external files folder, and reads
// the keys the others left. Reading and writing are each gated by a consent right.
//
// With the app-group store enabled (Apple platforms) the list lives under one key of that store;
// elsewhere in the same length-prefixed file in three folders (the documents and user ones only when
// they are usable) and in a local store, and is read back as the union of all four.
#include <string>
#include <vector>

namespace game::publisher {

class StorageInstalledGames {
public:
    static constexpr const char* FILE_NAME = "installedGames.str";
    static constexpr const char* FILE_NAME_APP_GROUP = "installedGames";
    // The registry's folder under each place, and the name of its local store (a store name: the
    // store is one file in the stores folder, shared by the maker's games under this name).
    static constexpr const char* DIRECTORY = "orvandi/installedList";
    static constexpr const char* PROBE_FILE = "support.tss";
    static constexpr const char* STORE_FIELD = "list";
    static constexpr int DIR_APP = 0, DIR_DOC = 1, DIR_USER = 2;

    // Takes the rights, probes the external folders, loads the list and adds the own key.
    explicit StorageInstalledGames(const std::string& ownKey);

    // Recomputes the read and write rights from the current consent; neither reloads nor saves.
    void loadStorageRights();
    bool enabledWrite() const { return _enabledWrite; }
    bool enabledRead() const { return _enabledRead; }
    bool enabledAppGroup() const { return _enabledAppGroup; }
    bool externalWrite() const { return _externalWrite; }

    // The scan for sibling games: parallel comma-separated lists of package ids and game keys.
    void retrieveInstalledGamesFromExternalFilesDir(const std::string& ownKey, const std::string& packageIds,
                                                    const std::string& keys);
    // The list joined by ",".
    std::string istalledGames() const;
    const std::vector<std::string>& list() const { return _istalledGames; }
    // With the write right, removes the key when present and saves.
    void installedGamesRemoveThis(const std::string& key);

    // The external-write probe, shared by the client's caches: the storage right given, not an Apple
    // device, and the empty probe file can be made in `directory` under the documents folder.
    static bool externalWriteProbe(bool right, const std::string& directory);

private:
    void loadList();
    // Appends the pieces of a comma-joined text, last to first, that are 3 characters or longer and new.
    static void addText(std::vector<std::string>& list, const std::string& text);
    // The union of the four places (or the app-group value), in reading order.
    std::vector<std::string> readPlaces() const;
    void addKey(const std::string& key);
    // `dropped`: a key just removed, which the merge of the places must not bring back.
    void save(const std::string& dropped = "");

    std::vector<std::string> _istalledGames;
    bool _enabledWrite = false;
    bool _enabledRead = false;
    bool _enabledAppGroup = false;
    bool _externalWrite = false;
};

}  // namespace game::publisher
