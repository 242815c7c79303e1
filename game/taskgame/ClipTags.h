#pragma once
// Named values the tooth-task game keeps on art clips: a placeholder's tooth or spot number (nm)
// and the kind of the task pending on it (mg), a patient button's lock (1 open, 2 locked). The
// clips are plain art, so the values live beside them, keyed on the clip's life: a clip that goes
// takes its values with it.
#include <optional>

#include "runtime/display/DisplayObject.h"

namespace game::taskgame {

struct ClipTags {
    std::optional<int> nm;
    std::optional<int> mg;
    std::optional<int> lock;
};

// The clip's values, made empty on first use.
ClipTags& tagsOf(const rt::DisplayObject& clip);
// The clip's values, or null when none were ever written.
const ClipTags* findTags(const rt::DisplayObject& clip);

}  // namespace game::taskgame
