#pragma once
// What the treatment screen asks of every tooth task: begin, the camera point the zoom brings to
// the window's centre, and the task's share of the level bar per progress step.
namespace game::taskgame {

class IZub {
public:
    virtual ~IZub() = default;
    virtual void startGame() = 0;
    virtual int xCam() const = 0;
    virtual int yCam() const = 0;
    virtual double proStep() const = 0;
};

}  // namespace game::taskgame
