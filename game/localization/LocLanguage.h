#pragma once
// One registered language entry: the text of its data file and how the picker and the saved
// choice name it. Both localization engines keep a list of these.
#include <memory>
#include <string>

namespace game {

struct LocLanguage {
    LocLanguage(std::string strFile, std::string iconLabel, std::string shortCode, std::string longName)
        : strFile(std::move(strFile)),
          iconLabel(std::move(iconLabel)),
          shortCode(std::move(shortCode)),
          longName(std::move(longName)) {}

    // The whole text of the entry's language data file (not its name).
    std::string strFile;
    // Frame label of the entry's flag in the picker ("en_us", "es_ar", ...); unique per entry.
    std::string iconLabel;
    // Two-letter upper-case code ("EN"); what the saved choice holds and what the device language is
    // compared with. Two entries may share one.
    std::string shortCode;
    // The language's own name as the picker shows it ("english", "español", ...).
    std::string longName;
};

using LocLanguagePtr = std::shared_ptr<const LocLanguage>;

}  // namespace game
