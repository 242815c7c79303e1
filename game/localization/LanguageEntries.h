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
    const char* longName;
};

inline constexpr std::array<LanguageEntry, 27> kLanguageEntries{{
    {"EN", "en_us", "EN", "english"},
    {"UK", "en_uk", "EN", "english"},
    {"RU", "ru", "RU", "русский"},
    {"FR", "fr", "FR", "français"},
    {"AR", "es_ar", "AR", "español"},
    {"MX", "es_mx", "MX", "español"},
    {"BR", "br", "BR", "português"},
    {"PT", "pt", "PT", "português"},
    {"NL", "nl", "NL", "nederlands"},
    {"ZH", "zh", "ZH", "中文"},
    {"DE", "de", "DE", "deutsch"},
    {"ES", "es", "ES", "español"},
    {"IT", "it", "IT", "italiano"},
    {"JA", "ja", "JA", "日本語"},
    {"PL", "pl", "PL", "język polsk"},
    {"SV", "sv", "SV", "svenska"},
    {"TR", "tr", "TR", "türkçe"},
    {"KO", "ko", "KO", "한국어"},
    {"ARA", "ar", "AR", "العربية"},
    {"MS", "ms", "MS", "bahasa Melayu"},
    {"TH", "th", "TH", "ไทย"},
    {"DA", "da", "DA", "dansk"},
    {"FI", "fi", "FI", "suomi"},
    {"HU", "hu", "HU", "magyar"},
    {"NB", "nb", "NB", "norsk bokmål"},
    {"HI", "hi", "HI", "हिन्दी, हिंदी"},
    {"CS", "cs", "CS", "čeština"},
}};

}  // namespace game
