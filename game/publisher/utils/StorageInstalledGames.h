#pragma once
// The registry of the maker's games installed on this device, shared between them. Reading and
// writing it are each gated by a consent right.
//
// This first version keeps only the rights.
#include <string>

namespace game::publisher {

class StorageInstalledGames {
public:
    explicit StorageInstalledGames(std::string gameKey) : gameKey_(std::move(gameKey)) {}

    // Recomputes the read and write rights from the current consent; neither reloads nor saves.
    void loadStorageRights();
    bool enabledWrite() const { return _enabledWrite; }
    bool enabledRead() const { return _enabledRead; }

private:
    std::string gameKey_;
    bool _enabledAppGroup = false;
    bool _enabledWrite = false;
    bool _enabledRead = false;
};

}  // namespace game::publisher
