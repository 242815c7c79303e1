#pragma once
// The symbol library: reads art/*.json, creates symbols by class name with their timelines, binds
// class names to C++ classes that extend the symbol, and answers "is this class defined".
//
// A missing class at run time is logged and skipped (create returns nullptr); a malformed catalogue
// file stops start-up with an ArtError naming the file, the symbol, the item and what is wrong. Every
// value is checked for its type and for the range of its kind (runtime/art/Limits.h) when it is read,
// so no catalogue can crash, hang, overflow a later computation or exhaust memory: symbols that place
// themselves (directly or through others) are refused, and so are placements nested deeper than
// kMaxPlacementDepth, sounds longer than kMaxSoundMs and tunes of more than kMaxNotes notes. A symbol
// must give its 'size' and 'frames', a text item its 'name' and 'box', each shape what it is drawn
// from; everything else has a default.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/art/Limits.h"
#include "runtime/art/SoundDescription.h"
#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"

namespace rt::art {

class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Library {
public:
    static Library& instance();

    // Loads every *.json of a folder, as if one by one in name order (the first fault in that order
    // is the one thrown). The files are parsed side by side, one thread each. Throws ArtError.
    void loadDirectory(const std::filesystem::path& dir);
    void loadFile(const std::filesystem::path& file);
    // source names the file in error messages. Throws ArtError; a placement cycle among the symbols
    // loaded so far is refused as soon as its last symbol arrives.
    void loadJson(const Value& doc, const std::string& source);
    void clear();

    // For start-up: throws an ArtError naming every one of `names` that has no symbol in the art (a
    // bound C++ class alone does not count, as it would show nothing).
    void requireSymbols(const std::vector<std::string>& names) const;

    // A symbol, a bound class or a sound of this name exists.
    bool hasDefinition(const std::string& name) const;
    // The timeline of a symbol no code is bound to (null for a bound class or an unknown name).
    std::shared_ptr<const Timeline> artTimelineOf(const std::string& name) const;
    bool hasSymbol(const std::string& name) const { return symbols_.count(name) != 0; }
    bool hasSound(const std::string& name) const { return sounds_.count(name) != 0; }

    // A new instance of a class: the bound C++ class when there is one (with the symbol's timeline
    // if the art has it), otherwise a clip of the symbol. Unknown: logged, nullptr.
    DisplayObjectPtr create(const std::string& name);
    template <class T> std::shared_ptr<T> createAs(const std::string& name) {
        return std::dynamic_pointer_cast<T>(create(name));
    }

    // Binds a class name to a C++ class (derived from MovieClip when the symbol has a timeline).
    template <class T> void bind(const std::string& name) {
        bindFactory(name, [] { return std::static_pointer_cast<DisplayObject>(std::make_shared<T>()); });
    }
    void bindFactory(const std::string& name, std::function<DisplayObjectPtr()> factory);
    bool isBound(const std::string& name) const { return factories_.count(name) != 0; }

    const SoundDescription* sound(const std::string& name) const;
    double frameRate() const { return frameRate_; }
    // Design size of a symbol ("size"), 0 x 0 for a name that is no symbol.
    std::pair<int, int> symbolSize(const std::string& name) const;
    std::vector<std::string> symbolNames() const;
    std::vector<std::string> soundNames() const;
    // Instance names placed in a symbol's timeline (for the catalogue check).
    std::vector<std::string> instanceNames(const std::string& symbol) const;
    // Symbol names placed in a symbol's timeline.
    std::vector<std::string> placedSymbols(const std::string& symbol) const;
    std::shared_ptr<const Timeline> timeline(const std::string& symbol) const;

private:
    struct Symbol {
        std::shared_ptr<Timeline> timeline;
        int width = 0, height = 0;
        bool buttonMode = false;
        bool mouseChildren = true;
        std::vector<std::string> instanceNames;
        std::vector<std::string> placed;
        std::string source;
    };
    // What one catalogue file defines. Reading one touches nothing of the library (its symbols
    // only refer back to it, for creating placed symbols later), so several files can be read at
    // once; merge() then adds it.
    struct Catalogue {
        std::string source;
        std::optional<double> frameRate;
        std::vector<std::pair<std::string, Symbol>> symbols;
        std::vector<std::pair<std::string, SoundDescription>> sounds;
    };
    // Throws ArtError.
    Catalogue readCatalogue(const Value& doc, const std::string& source);
    static std::vector<std::uint8_t> readCatalogueBytes(const std::filesystem::path& file);
    Catalogue parseCatalogue(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file);
    // Throws ArtError on a symbol defined twice or a placement cycle.
    void merge(Catalogue&& part);
    Symbol parseSymbol(const std::string& name, const Value& def, const std::string& source);
    // Throws an ArtError naming the chain when a symbol places itself, or placements nest too deep.
    void checkPlacements() const;
    std::map<std::string, Symbol> symbols_;
    std::map<std::string, SoundDescription> sounds_;
    std::map<std::string, std::function<DisplayObjectPtr()>> factories_;
    double frameRate_ = 30;
};

// Colour text "#rgb", "#rrggbb" or "#aarrggbb"-free forms; returns false when malformed.
bool parseColor(const std::string& text, std::uint32_t& rgb, double& alpha);

}  // namespace rt::art
