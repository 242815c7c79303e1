#pragma once
// Clips of the root's art that write their own translated text.
//
// LabelClip: a clip with a text field txt whose instance name is a key of the game's text catalogue.
// On its writing frame it stops and writes that key's text (upper case, recorded for redrawing after
// a language change) through the root's LOC and locTx. The root is the display root, or for the
// clips inside the tooth-task game's art the root of that game's root sprite.
// A label that writes on a later frame has its text laid out and rasterised ahead, between
// frames, so the frame that writes it draws it from the renderer's cache.
//
// CatalogueTextClip: a clip that writes fixed keys into its own fields on its first frame through the
// catalogue's shared instance (the dialog symbols and the OK label).
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace rt {
class TextField;
}

namespace game {
class GameMain;
}

namespace game::shell {

class LabelClip : public rt::MovieClip {
public:
    enum class RootFrom { DisplayRoot, TaskGame };
    LabelClip(int writeFrame, int maxLines, RootFrom rootFrom);

protected:
    // A label with a fixed key and case mode instead of its instance name's (the game's title).
    LabelClip(int writeFrame, int maxLines, RootFrom rootFrom, std::string key, std::string caseMode);

private:
    // The root, the field and the key to write, or false (logged unless quiet) when one is missing.
    bool target(GameMain*& root, std::shared_ptr<rt::TextField>& field, std::string& key, bool quiet);
    void write();
    // A label that writes on a later frame: on its first frame the text it will write is laid out
    // on a stand-in of its field and hinted to the renderer, which rasterises it between frames.
    void writeAhead();
    int maxLines_;
    RootFrom rootFrom_;
    std::string key_;  // empty: the instance name
    std::string caseMode_ = "caseUp";
};

// The game's title (IDS_TR_GAMENAME) on the loading and title screens: one text with a dark outline.
class TitleClip : public LabelClip {
public:
    TitleClip();
};

class CatalogueTextClip : public rt::MovieClip {
public:
    struct FieldText {
        std::string field;
        std::string key;
        int maxLines = 1;
        std::string caseMode;
    };
    explicit CatalogueTextClip(std::vector<FieldText> texts);

private:
    void write();
    std::vector<FieldText> texts_;
};

}  // namespace game::shell
