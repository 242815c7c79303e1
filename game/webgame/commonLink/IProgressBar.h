#pragma once
// The contract through which tools reach a progress bar.
namespace game::webgame {

class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    virtual void init() = 0;
    virtual void setTotal(int total) = 0;
    virtual int total() const = 0;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual bool hasDone() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setVisible(bool v) = 0;
    virtual bool visible() const = 0;
};

}  // namespace game::webgame
