#pragma once
// The placeholder of the root's art that puts the language picker on screen: on its first frame it
// stops, drops its own placeholder drawing, reads the root catalogue's picker (which rewrites every
// text written through that catalogue) and adds it as its child, once per placeholder. A later
// placeholder takes the same picker over.
#include <functional>

#include "runtime/display/MovieClip.h"

namespace game {

class Localization;

class Symbol5_796 : public rt::MovieClip {
public:
    Symbol5_796();

    // Where the placeholder finds the root's catalogue (the root sets it; none: nothing is shown).
    using CatalogueSource = std::function<Localization*()>;
    static void setCatalogueSource(CatalogueSource source);

    bool holdsPicker() const { return _holdsPicker; }

private:
    void showPicker();
    bool _holdsPicker = false;
};

}  // namespace game
