// What the timeline game's screens show a child: every patient's whole head on the stage on every
// screen that shows it, and waiting tool slots that look unlike the slots a child may press.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "timeline/TimelineFixture.h"

namespace timelinetest {
namespace {

// The object's box on the stage lies inside the stage, with a small margin for outlines.
::testing::AssertionResult onStage(const rt::DisplayObjectPtr& obj, const std::string& what) {
    if (!obj) return ::testing::AssertionFailure() << what << " is missing";
    const rt::Rect b = obj->getBounds(nullptr);
    constexpr double kSlack = 2;
    if (b.x < -kSlack || b.y < -kSlack || b.x + b.width > 1365 + kSlack || b.y + b.height > 768 + kSlack)
        return ::testing::AssertionFailure() << what << " leaves the stage: " << b.x << "," << b.y << " " << b.width
                                             << " x " << b.height;
    return ::testing::AssertionSuccess();
}

TEST_F(TimelineTest, EveryPatientsHeadStaysOnTheStageOnEveryScreen) {
    toPatientChoice();
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(onStage(driver().find("char" + std::to_string(k)), "card " + std::to_string(k)));
    look("patients.png");
    // The screens after the choice, each showing the chosen patient's head.
    struct Screen {
        int frame;
        const char* head;
    };
    const Screen screens[] = {{12, "animals_mc.char"}, {13, "char_mc.face"}, {14, "patient"}};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("patient " + std::to_string(k));
        root().gotoAndStop(11);
        runFrames(1);
        ASSERT_TRUE(driver().tap("char" + std::to_string(k)));
        ASSERT_EQ(root().currentFrame(), 12);
        for (const Screen& s : screens) {
            if (root().currentFrame() != s.frame) root().gotoAndStop(s.frame);
            runFrames(2);
            auto head = driver().find(s.head);
            ASSERT_TRUE(head) << s.head;
            EXPECT_EQ(frameOf(s.head), k) << s.head << " shows the chosen patient";
            EXPECT_TRUE(onStage(head, std::string(s.head) + " on frame " + std::to_string(s.frame)));
            look("patient" + std::to_string(k) + "-frame" + std::to_string(s.frame) + ".png");
        }
    }
}

// How much the slot's look stands out: the spread (standard deviation, 0..255) of its pixels'
// brightness inside the slot's box. A greyed, faded slot is flat beside an active one's dark
// outline and full-coloured icon.
double contrastOf(rt::MovieClip& slot, int frame) {
    slot.gotoAndStop(frame);
    constexpr int kSize = 108;
    rt::render::Renderer r(kSize, kSize);
    r.setBackground(0xFFFFFFFF);
    r.setRasterCacheEnabled(false);
    rt::Matrix m;
    m.tx = kSize / 2.0;
    m.ty = kSize / 2.0;
    r.render(slot, m);
    cairo_surface_t* s = r.surface();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    double sum = 0, sq = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const auto p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x);
            const double v = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
            sum += v;
            sq += v * v;
        }
    const double n = kSize * kSize, mean = sum / n;
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

TEST_F(TimelineTest, WaitingSlotsOnBothPanelsLookGreyedBesideActiveOnes) {
    // Slots with a waiting frame (1) and an active frame (2) on the first and the second panel.
    for (int tool : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE("slot " + std::to_string(tool));
        auto slot = rt::art::Library::instance().createAs<rt::MovieClip>("TlSlot" + std::to_string(tool));
        ASSERT_TRUE(slot);
        EXPECT_LT(contrastOf(*slot, 1), contrastOf(*slot, 2) * 0.6) << "a waiting slot must look greyed beside an active one";
    }
}

}  // namespace
}  // namespace timelinetest
