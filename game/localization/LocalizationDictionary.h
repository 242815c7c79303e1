#pragma once
// A table of text keys and texts filled from one language data file, with an optional reserve
// dictionary (English) that answers when this one has no text.
//
// Data file format: UTF-8, one entry per line: KEY=text, lines ended by CR LF. The key is everything
// before the first "=" (taken unchanged, it may hold a space); the text is everything after it, with
// each backslash standing for a line break. Lines of 3 characters or fewer (the line end not counted),
// lines starting with "/" (comments) or with a space are skipped. Every file ends with the comment
// line "// end of document DO NOT REMOVE THAT LINE". Of two lines with the same key the later wins.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

class LocalizationDictionary {
public:
    // Prefix of the dictionary's error lines.
    static constexpr const char* errMsg = "[!!!LOCALISATION ERROR!!!] ";
    // Longest text a key may hold, in characters; a longer one is cut (and reported), so that a
    // broken or hostile data file cannot stall the fitting of its field. The longest game text has
    // a few hundred.
    static constexpr int MAX_TEXT_LENGTH = 1000;
    static constexpr const char* CLOSING_LINE = "// end of document DO NOT REMOVE THAT LINE";

    LocalizationDictionary() = default;
    virtual ~LocalizationDictionary() = default;
    LocalizationDictionary(const LocalizationDictionary&) = delete;
    LocalizationDictionary& operator=(const LocalizationDictionary&) = delete;

    // The key's text. An empty or missing text is logged and asked of the reserve dictionary; without
    // a reserve the answer is the empty text.
    std::string getTxt(const std::string& key) const;

    // One key's text in a data file's text, parsed by the same rules (only that key's lines are
    // read, so faults elsewhere in the file are not reported); a missing one is logged and reads as
    // the empty text.
    static std::string textIn(const std::string& fileText, const std::string& key, const std::string& source);

    // The table as parsed (no reserve lookup, nothing logged).
    bool hasEntry(const std::string& key) const { return _dic.count(key) != 0; }
    const std::string* entry(const std::string& key) const;
    std::size_t entryCount() const { return _dic.size(); }
    std::vector<std::string> entryKeys() const;
    const LocalizationDictionary* reserve() const { return _reserveDictionary.get(); }

protected:
    // Empties the table and fills it from the text of one data file. `source` names the file in the
    // debug lines of malformed input.
    void parseAndFillDic(const std::string& text, const std::string& source = "");
    // Reads a data file (by its data class name) and parses it into the reserve dictionary, which is
    // made on first use; a later call parses into the same reserve.
    void reserveDictionary(const std::string& dataClass);
    // The same from a file's text.
    void reserveDictionaryFromText(const std::string& text, const std::string& source = "");
    // Consistency report of the table against a list of key constants, as debug lines.
    void checkForError(const std::vector<std::string>& list) const;

    // While on, each parsed key also prints the declaration of a key constant; a parse turns it off.
    bool _generateConstByTrace = false;

private:
    std::unordered_map<std::string, std::string> _dic;
    std::unique_ptr<LocalizationDictionary> _reserveDictionary;
};

}  // namespace game
