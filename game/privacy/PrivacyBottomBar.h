#pragma once
// The EU cookie bar: a strip along the bottom of the stage with a short privacy message, a "Learn
// More" link that opens the privacy screen, and an OK button that records the agreement and hides the
// bar. Nothing in the game shows it (the start-up sequence switches it off); the privacy kit's
// EUzone() does, when the consent service asks for it.
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace game::privacy {

class PrivacyBottomBar : public rt::MovieClip {
public:
    static constexpr int WIDTH_MARGIN = 0;
    static constexpr std::uint32_t LINK_COLOR = 0xFF9715;
    static constexpr const char* SYMBOL = "McPrivacyBottomBar";
    static constexpr const char* NAME = "privacyBottomBar";

    // Made from its art (an empty bar when the art is missing), with its handlers.
    static std::shared_ptr<PrivacyBottomBar> make();

    void show(rt::DisplayObject& container, int height = 150, const std::string& message = "",
              const std::string& learnMore = "", const std::string& learnMoreLink = "",
              const std::string& btnOkText = "Okay");
    int height() const { return height_; }
    void setBarHeight(int h);
    const std::string& message() const { return message_; }
    const std::string& learnMore() const { return learnMore_; }
    const std::string& learnMoreLink() const { return learnMoreLink_; }

    // Fits a text into a field: bold, from `size` down (the field's own size for -1, 29 below -1)
    // until it takes at most maxLine lines and fits the field less 5 units; centred vertically.
    // Returns the size used.
    static double writeInArea(rt::TextField& field, const std::string& text, int maxLine = 1, double size = -1,
                              bool toCenter = true);

    void hndShowPrivacy();
    void hndOk();

private:
    void bind();
    std::shared_ptr<rt::TextField> field(const std::string& name) const;

    int height_ = 200;
    int stageHeight_ = 0;
    std::string message_ = "Privacy Policy and Terms of Service. Click on Learn More to know your options.";
    std::string learnMore_ = "Learn More";
    std::string learnMoreLink_;
    double dSclX_ = 1;
};

}  // namespace game::privacy
