#include "runtime/display/Stage.h"

namespace rt {
namespace {

// Objects that outlive the stage (held elsewhere) must not point at it: cleared without events,
// since the stage is already half gone.
void forgetStage(DisplayObject& obj, Stage* stage, void (*set)(DisplayObject&, Stage*)) {
    if (obj.stage() != stage) return;
    set(obj, nullptr);
    if (auto* c = obj.asContainer())
        for (auto& k : c->children()) forgetStage(*k, stage, set);
}

}  // namespace

Stage::Stage(int w, int h) : width_(w), height_(h) {
    // The stage is on itself; children added to it come onto the stage.
    stage_ = this;
}

Stage::~Stage() {
    focus_ = nullptr;
    for (auto& k : children()) forgetStage(*k, this, [](DisplayObject& o, Stage* s) {
        o.stage_ = s;
        o.stageChanged();
    });
}

}  // namespace rt
