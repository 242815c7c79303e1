// The treatment's tool caption as a child sees it while holding a tool: nothing lies over the
// caption's box. Checked three ways over the box's points: nothing painted after the caption draws
// there, a press there reaches nothing but the caption and what holds it, and the picture of the
// screen shows the same there as the picture with everything painted after the caption hidden.
#include "steps/TreatmentFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/net/Picture.h"

namespace steptest {
namespace {

constexpr double kStep = 3;  // sampling step over the caption's box, in stage units

bool holds(const rt::DisplayObject& outer, const rt::DisplayObject* inner) {
    for (const rt::DisplayObject* p = inner; p; p = p->parent())
        if (p == &outer) return true;
    return false;
}

// Shown on the stage: visible and not transparent all the way up.
bool onScreen(const rt::DisplayObject& obj) {
    for (const rt::DisplayObject* p = &obj; p; p = p->parent())
        if (!p->visible() || p->alpha() <= 0.01) return false;
    return true;
}

// Everything painted after an object: the later siblings of it and of each of its ancestors.
std::vector<rt::DisplayObjectPtr> paintedAfter(rt::DisplayObject& obj) {
    std::vector<rt::DisplayObjectPtr> out;
    for (rt::DisplayObject* cur = &obj; cur->parent(); cur = cur->parent()) {
        auto* parent = cur->parent();
        bool after = false;
        for (int i = 0; i < parent->numChildren(); ++i) {
            auto child = parent->getChildAt(i);
            if (after) out.push_back(child);
            if (child.get() == cur) after = true;
        }
    }
    return out;
}

class ToolCaption : public TreatmentTest {
protected:
    std::shared_ptr<rt::BitmapData> picture(const std::string& name) {
        const auto path = std::filesystem::temp_directory_path() / ("dentist-caption-" + std::to_string(::getpid()) + "-" + name);
        if (!driver().snapshot(path.string())) return nullptr;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::filesystem::remove(path);
        return rt::net::decodePicture(bytes.data(), bytes.size());
    }
    template <class Fn> void eachPoint(const rt::Rect& box, Fn fn) {
        for (double y = box.y + kStep / 2; y < box.bottom(); y += kStep)
            for (double x = box.x + kStep / 2; x < box.right(); x += kStep) fn(rt::Point{x, y});
    }
};

TEST_F(ToolCaption, NothingLiesOverTheCaptionOfAHeldTool) {
    enterTreatment();
    ASSERT_TRUE(waitForTool(0));
    // The first tool taken and held over the mouth, as a child holds it: its caption shows.
    take("btn0");
    moveTo(on("y6"));
    auto tip = partAs<rt::MovieClip>("tip");
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->currentFrame(), 1) << "the caption of tool 0";
    ASSERT_TRUE(onScreen(*tip));
    snap("treatment-caption.png");
    auto& stage = player().stage();
    const rt::Rect box = tip->getBounds(&stage);
    ASSERT_GT(box.width, 80);
    ASSERT_GT(box.height, 80);
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.right(), stage.stageWidth());
    EXPECT_LE(box.bottom(), stage.stageHeight());

    // Nothing painted after the caption draws over its box.
    const auto above = paintedAfter(*tip);
    std::set<std::string> drawnOver;
    for (const auto& obj : above) {
        if (!onScreen(*obj) || !obj->getBounds(&stage).intersects(box)) continue;
        eachPoint(box, [&](rt::Point p) {
            if (obj->hitTestPoint(p.x, p.y, true)) drawnOver.insert(driver().pathOf(*obj));
        });
    }
    EXPECT_TRUE(drawnOver.empty()) << "drawn over the caption: " << ::testing::PrintToString(drawnOver);

    // A press on the caption's box reaches nothing but the caption and what holds it.
    std::set<std::string> pressed;
    eachPoint(box, [&](rt::Point p) {
        auto target = player().hitTarget(p);
        if (target && !holds(*tip, target.get()) && !holds(*target, tip.get())) pressed.insert(driver().pathOf(*target));
    });
    EXPECT_TRUE(pressed.empty()) << "pressed instead of the caption: " << ::testing::PrintToString(pressed);

    // The picture: the caption's box looks the same with everything painted after it hidden.
    auto whole = picture("whole.png");
    std::vector<rt::DisplayObjectPtr> hidden;
    for (const auto& obj : above)
        if (obj->visible()) {
            obj->setVisible(false);
            hidden.push_back(obj);
        }
    auto alone = picture("alone.png");
    for (const auto& obj : hidden) obj->setVisible(true);
    ASSERT_TRUE(whole && alone);
    ASSERT_EQ(whole->width(), alone->width());
    int differing = 0;
    for (int y = std::max(0, int(box.y)); y < std::min(whole->height(), int(box.bottom()) + 1); ++y)
        for (int x = std::max(0, int(box.x)); x < std::min(whole->width(), int(box.right()) + 1); ++x)
            if (whole->getPixel32(x, y) != alone->getPixel32(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "pixels of the caption's box changed by what is painted after it";
    release(on("y6"));
}

}  // namespace
}  // namespace steptest
