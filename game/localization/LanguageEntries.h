#pragma once
// The 27 language entries of both catalogues, in registration order: the order decides the search of
// the start choice (from the last entry) and the picker's grid. Each catalogue's data file of an
// entry is its prefix plus the suffix ("LocalizationGAMETITLE_" + "DA").
#include <array>

namespace game {

struct LanguageEntry {
    const char* suffix;
    const char* iconLabel;
    const char* shortCode;
    // The language's own name comes from its data files (IDS_TR_LANGUAGE_NAME).
};

inline constexpr std::array<LanguageEntry, 27> kLanguageEntries{{
    {"EN", "en_us", "EN"},
    {"UK", "en_uk", "EN"},
    {"RU", "ru", "RU"},
    {"FR", "fr", "FR"},
    {"AR", "es_ar", "AR"},
    {"MX", "es_mx", "MX"},
    {"BR", "br", "BR"},
    {"PT", "pt", "PT"},
    {"NL", "nl", "NL"},
    {"ZH", "zh", "ZH"},
    {"DE", "de", "DE"},
    {"ES", "es", "ES"},
    {"IT", "it", "IT"},
    {"JA", "ja", "JA"},
    {"PL", "pl", "PL"},
    {"SV", "sv", "SV"},
    {"TR", "tr", "TR"},
    {"KO", "ko", "KO"},
    {"ARA", "ar", "AR"},
    {"MS", "ms", "MS"},
    {"TH", "th", "TH"},
    {"DA", "da", "DA"},
    {"FI", "fi", "FI"},
    {"HU", "hu", "HU"},
    {"NB", "nb", "NB"},
    {"HI", "hi", "HI"},
    {"CS", "cs", "CS"},
}};

}  // namespace game
