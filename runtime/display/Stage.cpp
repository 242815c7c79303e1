#include "runtime/display/Stage.h"

namespace rt {

Stage::Stage(int w, int h) : width_(w), height_(h) {
    // The stage is on itself; children added to it come onto the stage.
    stage_ = this;
}

Stage::~Stage() = default;

}  // namespace rt
