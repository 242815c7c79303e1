#pragma once
// The full-screen more-games list view.
//
// First version: records the order it is given and whether it is open; it draws nothing yet.
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Stage;
}

namespace game::publisher {

class MoreGamesAppView {
public:
    // Takes the keys of the view order and draws the rows again.
    void redraw(const std::vector<std::string>& keys) { keys_ = keys; }
    // Opens the view on the stage.
    void show(rt::Stage* stage) {
        stage_ = stage;
        open_ = true;
    }
    bool visible() const { return open_; }
    // false closes the view; closing before any show does nothing.
    void setVisible(bool on) { open_ = on && stage_ != nullptr; }

    const std::vector<std::string>& keys() const { return keys_; }

private:
    std::vector<std::string> keys_;
    rt::Stage* stage_ = nullptr;
    bool open_ = false;
};

}  // namespace game::publisher
