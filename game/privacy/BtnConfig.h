#pragma once
// The privacy settings button (art BtnConfigMc): a small menu in a corner of a screen that carries
// the consent controller's two shared buttons, Privacy and Consent. It finds the quarter of the stage
// it sits in, lays the menu out for that quarter (the second frame of each pair when the Consent
// button is visible), moves its holder into that corner (with the magnet setting), keeps inside the
// stage by the margin setting, scales by the size setting, and takes its holder off the screen when
// the screen moves to another frame.
#include <memory>

#include "runtime/display/MovieClip.h"

namespace game::privacy {

class BtnConfig : public rt::MovieClip {
public:
    BtnConfig();
    ~BtnConfig() override;

    // 1 top left, 2 top right, 3 bottom right, 4 bottom left; 1 off the stage or on a middle line.
    int defineScreenPosition() const;
    void alignBtnConfig();
    int orientation() const { return _orientation; }
    bool disposed() const { return disposed_; }

private:
    void init();
    void ef();
    void dispose();
    void clix();
    void hideCog();
    rt::Point stagePoint() const;

    rt::MovieClip* host() const;
    std::shared_ptr<rt::MovieClip> menu_, btnConfig_;
    std::weak_ptr<rt::MovieClip> stg_;
    int _stgFrm = 1;
    int _orientation = 1;
    bool started_ = false;
    bool disposed_ = false;
    rt::ListenerId addedListener_ = 0, watch_ = 0;
};

// The art clip on the root's home frame that asks the start-up object for the settings button when
// it shows its first frame.
class PrivacyTxtMc : public rt::MovieClip {
public:
    PrivacyTxtMc();
};

}  // namespace game::privacy
