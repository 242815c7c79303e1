#pragma once
// The banner area an art screen reserves: a clip holding the button vobrelix_btn whose placed size
// is the area. On the stage it measures itself and opens the banner inside itself; leaving the
// stage removes the banner.
#include <map>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"

namespace game::publisher {

class Vobrelix : public rt::MovieClip {
public:
    // Design constants of the two boards: whole area, container position and size, thumbnail.
    static constexpr double v_b_w = 300, v_b_h = 780, v_c_x = 18, v_c_y = 28, v_c_w = 264, v_c_h = 742, v_t_s = 242;
    static constexpr double h_b_w = 780, h_b_h = 300, h_c_x = 20, h_c_y = 20, h_c_w = 742, h_c_h = 264, h_t_s = 242;

    Vobrelix();
    ~Vobrelix() override;

    // Measures again and opens the banner the same way, without registering.
    void show();
    // Removes the banner, ignoring any failure.
    static void hide();
    // The clip registered under that clip's instance name, or null.
    static std::shared_ptr<Vobrelix> getInstance(const rt::DisplayObject& clip);

private:
    void arrived();
    void measureAndShow();
    double areaWidth_ = 0, areaHeight_ = 0;
    bool measured_ = false;
    rt::ListenerId removedId_ = 0;
    static std::map<std::string, std::weak_ptr<Vobrelix>>& instances();
};

}  // namespace game::publisher
