#pragma once
// The gold counter of the step screens: shows the stored gold in its field txtGold and follows
// every FRESH_GOLD until it leaves the stage.
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace game::webgame {

class GoldTxtMC : public rt::MovieClip {
public:
    GoldTxtMC();
    ~GoldTxtMC() override;

    // Writes the stored gold into txtGold.
    void __freshGold();
    // The gold a step is about to give brings the counter to this: its text is drawn ahead, so
    // the frame that writes it does not lay it out.
    void expect(int gold);

private:
    void unregister();
    bool registered_ = false;
    rt::ListenerId removedListener_ = 0;
};

}  // namespace game::webgame
