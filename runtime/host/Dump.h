#pragma once
// The display tree as text, one line per object, depth-first in child order, two spaces of indent
// per depth, after one line "time=<ms> frame=<frames run>":
//   name:Class frame=3/15 label=startFrame x=10 y=20 text="LOADING" hidden
// frame and label only for clips, text only for text fields, hidden only when not visible.
// Tests and reviewers read it: keep the format stable.
#include <string>

#include "runtime/display/DisplayObject.h"

namespace rt::host {

std::string dumpTree(const DisplayObject& top, double timeMs, std::uint64_t frames);
// One line for one object (no indent).
std::string dumpLine(const DisplayObject& obj);
// Class shown in the dump: the art or bound class name, else the runtime type.
std::string classNameOf(const DisplayObject& obj);

}  // namespace rt::host
