#pragma once
// The zoom between the whole-mouth view and one tooth in the level window. While it runs the zoom
// container is hidden and drawn, step by step, into an opaque 984 x 728 bitmap at (20, 20) of the
// window, over what the bitmap already holds; at the end the container takes the target place and
// scale and the treatment screen is told (zubStart). A zoom takes 30 steps, one per frame, the
// first at once, so it lands 29 frames after it starts.
#include <memory>
#include <vector>

#include "game/taskgame/interfaces/IUpdable.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class Game;
class IZub;

class WinZbAllMovement : public IUpdable {
public:
    static constexpr int STEPS = 30;
    static constexpr int BMP_W = 984, BMP_H = 728;
    static constexpr int PANEL_X = 725, PANEL_Y = 65;
    static constexpr double PANEL_SCALE = 0.25;

    explicit WinZbAllMovement(Game& game);
    ~WinZbAllMovement() override;

    void toNextZub(const IZub& task);
    void toAllZubPanel();
    void toZubPanelInstant();
    void upd() override;
    // Takes the bitmap out of the window and drops the button listeners.
    void free();

    int stepsLeft() const { return _tTest2; }
    const std::shared_ptr<rt::Bitmap>& bitmap() const { return _bmp; }

private:
    void begin(int xf, int yf, double scs, double scf);

    std::shared_ptr<rt::MovieClip> _win, _zbAll;
    std::shared_ptr<rt::Bitmap> _bmp;
    std::shared_ptr<rt::DisplayObject> _btnClose;
    int _bmpXs = 0, _bmpYs = 0, _bmpXf = 0, _bmpYf = 0;
    double _bmpSCs = 1, _bmpSCf = 1;
    int _tTest2 = 0;
    std::vector<std::pair<std::shared_ptr<rt::DisplayObject>, rt::ListenerId>> listeners_;
};

}  // namespace game::taskgame
