// The level window and the patient panel as a child sees them: one back arrow while the patients
// show, sound buttons that cover no tooth, one more-games button, a frame that hides the mouth's
// corners, an extraction close-up that shows the crown and the forceps, and tartar rings only
// where a stone was hit.
#include "taskgame/TaskGameFixture.h"

#include <cairo.h>

#include <filesystem>

#include "game/taskgame/ZubStone.h"

namespace tasktest {
namespace {

using game::taskgame::ZubDer;
using game::taskgame::ZubStone;

std::string describe(const rt::Rect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "-" + std::to_string(r.right()) + "," +
           std::to_string(r.bottom());
}

TEST_F(TaskGameTest, TheBackButtonHidesWhileThePatientPanelShows) {
    enterTaskGame();
    auto back = driver().find("taskGame.game.btnBack");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->visible()) << "the panel at rest shows only its own leave arrow";
    EXPECT_TRUE(driver().isShown("taskGame.game.choseChar.btnReplay"));
    choosePatient(0);
    EXPECT_TRUE(driver().tappable("taskGame.game.btnBack")) << "the overview has its back button";
    ASSERT_TRUE(driver().tap("taskGame.game.btnBack"));
    auto panel = game()->panel();
    ASSERT_GE(panel->currentFrame(), game::taskgame::Symbol11_1552::OPENING_FRAME);
    runFrames(1);
    EXPECT_FALSE(back->visible()) << "hidden while the panel opens";
    ASSERT_TRUE(runUntil([&] { return panel->currentFrame() == 1; }, 60));
    runFrames(2);
    EXPECT_FALSE(back->visible()) << "and while it rests again";
    runFrames(10);  // a press right after the panel came back would be a double tap
    choosePatient(0);
    EXPECT_TRUE(back->visible()) << "back with the overview";
}

// Every tooth and gum spot of the mouth, and the window's other buttons, stay clear of the sound
// buttons that the level puts into the window; one more-games button shows.
TEST_F(TaskGameTest, TheSoundButtonsOfALevelCoverNoToothAndNoOtherButton) {
    openChar_ = 3;
    enterTaskGame();
    rt::Random::global().seed(15);  // a plan with five kinds, the gum spots among them
    game::taskgame::GM1::resetPlanRandom();
    choosePatient(3);
    auto g = game();
    auto& stage = player().stage();
    int levels = 0;
    for (int k = 0; k < 6; ++k) {
        if (g->levels()[k].empty()) continue;
        SCOPED_TRACE("kind " + std::to_string(k));
        ++levels;
        ASSERT_TRUE(driver().tap("taskGame.game.gui.bt" + std::to_string(k + 1)));
        runFrames(20);
        auto w = g->win();
        std::vector<std::pair<std::string, rt::Rect>> sound;
        for (const char* name : {"btnSfx", "btnMus"}) {
            auto b = w->getChildByName(name);
            ASSERT_TRUE(b && b->visible()) << name << " is in the window";
            sound.emplace_back(name, b->getBounds(&stage));
        }
        EXPECT_FALSE(sound[0].second.intersects(sound[1].second)) << "the two sound buttons lie side by side";
        int teeth = 0;
        for (const auto& c : g->zbAll()->children()) {
            // The teeth and spots are clips; the gums and the mouth behind them are not.
            if (!c->visible() || !dynamic_cast<const rt::MovieClip*>(c.get()) || c->name() == "bg" || c->name() == "glow")
                continue;
            ++teeth;
            const rt::Rect r = c->getBounds(&stage);
            for (const auto& [name, s] : sound)
                EXPECT_FALSE(r.intersects(s)) << name << " " << describe(s) << " covers " << c->name() << " " << describe(r);
        }
        EXPECT_GE(teeth, 16 + 2) << "every tooth and the planned gum spots were looked at";
        int moreGames = 0;
        for (const char* name : {"btn_more", "btnMG", "btnClose", "proMc"}) {
            auto b = w->getChildByName(name);
            ASSERT_TRUE(b) << name;
            if (!b->visible()) continue;
            moreGames += std::string(name) == "btn_more" || std::string(name) == "btnMG";
            for (const auto& [sname, s] : sound) EXPECT_FALSE(b->getBounds(&stage).intersects(s)) << sname << " over " << name;
        }
        EXPECT_EQ(moreGames, 1) << "one more-games button in a level";
        ASSERT_TRUE(driver().tap("taskGame.game.win.btnClose"));
        runFrames(10);
    }
    EXPECT_EQ(levels, 5);
}

// The colour of one pixel of the frame just drawn, as 0xRRGGBB.
std::uint32_t pixelAt(rt::host::Driver& driver, int x, int y) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("dentist-corner-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    if (!driver.snapshot(file.string())) return 0xFFFFFFFF;
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.string().c_str());
    std::filesystem::remove(file);
    std::uint32_t rgb = 0xFFFFFFFF;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
        y < cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        rgb = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return rgb;
}

// Just inside each rounded corner of the level window the frame's blue shows, not the square
// dark red of the mouth behind it: in the whole-mouth view and in the zoom's bitmap.
TEST_F(TaskGameTest, TheWindowFrameHidesTheMouthsSquareCorners) {
    enterTaskGame();
    choosePatient(0);
    auto g = game();
    ASSERT_TRUE(driver().tap("taskGame.game.gui.bt1"));
    runFrames(20);
    const int left = int(g->win()->x()) + 24, right = int(g->win()->x()) + 1024 - 25, top = 24, bottom = 768 - 25;
    auto blueFrame = [](std::uint32_t c) { return (c >> 16) < 0x70 && (c & 0xFF) > 0xC0; };
    auto checkCorners = [&](const char* when) {
        for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
            const std::uint32_t c = pixelAt(driver(), x, y);
            EXPECT_TRUE(blueFrame(c)) << when << ": the corner at " << x << "," << y << " shows #" << std::hex << c;
        }
    };
    checkCorners("whole mouth");
    auto task = g->levels()[0].front();
    ASSERT_TRUE(runUntil([&] { return driver().tappable(taskPath(*task)); }, 60));
    ASSERT_TRUE(driver().tap(taskPath(*task)));
    runFrames(10);
    ASSERT_TRUE(g->winMove()->bitmap()->visible());
    checkCorners("zooming");
}

// The extraction's close-up, on a lower and on an upper tooth: where the zoom puts the task's
// camera point (window 500, 350, at scale 1), the crown and the forceps lie inside the window's
// view and clear of its progress bar.
TEST_F(TaskGameTest, TheExtractionCloseUpShowsTheCrownAndTheForceps) {
    enterTaskGame();
    auto win = rt::art::Library::instance().createAs<rt::MovieClip>("TgWin");
    ASSERT_TRUE(win);
    const rt::Rect bar = win->getChildByName("proMc")->getBounds(win.get());
    for (double rotation : {0.0, 180.0}) {
        SCOPED_TRACE(rotation ? "upper tooth" : "lower tooth");
        auto clip = taskClipOnStage("McZubDer", 1000, 850, rotation);
        auto task = std::make_shared<ZubDer>(clip, nullptr);
        task->startGame();
        for (int i = 0; i < 40 && !task->ready(); ++i) frameFor(*task);
        ASSERT_TRUE(task->ready());
        auto* zoom = clip->parent();
        // The window's inner area and its bar in the zoom container's units.
        const double dx = task->xCam() - 500, dy = task->yCam() - 350;
        const rt::Rect view{20 + dx, 20 + dy, 984, 728};
        const rt::Rect barHere{bar.x + dx, bar.y + dy, bar.width, bar.height};
        auto forceps = task->forceps();
        auto tooth = forceps->child<rt::MovieClip>("zb");
        ASSERT_TRUE(tooth);
        const rt::Rect t = tooth->getBounds(zoom);
        // The crown is the tooth's end away from its roots: up on a lower tooth, down on an upper.
        const double crownEdge = rotation ? t.bottom() : t.top();
        const double crownMiddle = rotation ? t.bottom() - t.height / 4 : t.top() + t.height / 4;
        EXPECT_TRUE(view.contains(t.x + t.width / 2, crownEdge)) << describe(t) << " in " << describe(view);
        EXPECT_TRUE(view.contains(t.x + t.width / 2, crownMiddle));
        const rt::Rect crown{t.x, rotation ? t.bottom() - t.height / 3 : t.top(), t.width, t.height / 3};
        EXPECT_FALSE(crown.intersects(barHere)) << "the bar " << describe(barHere) << " hides the crown " << describe(crown);
        int jaws = 0;
        for (const auto& c : forceps->children()) {
            if (c->className() != "TgForcepsJaws") continue;
            ++jaws;
            const rt::Rect j = c->getBounds(zoom);
            EXPECT_GE(j.left(), view.left());
            EXPECT_LE(j.right(), view.right());
            EXPECT_GE(j.top(), view.top()) << describe(j);
            EXPECT_LE(j.bottom(), view.bottom()) << describe(j);
        }
        EXPECT_EQ(jaws, 1);
        task->free();
        player().stage().removeChild(zoom);
    }
}

// The hit effects rest on their last frame from the start; resting they draw nothing, so only a
// stone just hit shows its ring.
TEST_F(TaskGameTest, TartarRingsShowOnlyOnStonesThatWereHit) {
    enterTaskGame();
    auto clip = taskClipOnStage("McZubStn", 600, 400);
    auto task = std::make_shared<ZubStone>(clip, nullptr);
    task->startGame();
    ASSERT_GT(task->stones(), 1);
    runFrames(1);
    auto& stage = player().stage();
    for (auto& fx : task->effects()) {
        EXPECT_EQ(fx->currentFrame(), ZubStone::FX_REST);
        EXPECT_TRUE(fx->getBounds(&stage).isEmpty()) << "a resting ring over an untouched stone";
    }
    // The first effect belongs to the last stone; press on it.
    auto stn = clip->child<rt::MovieClip>("stn");
    auto stone = stn->getChildAt(task->stones() - 1);
    const rt::Point at = rt::host::Driver::centreOf(*stone);
    stage.setMouse(at.x, at.y);
    task->mDown();
    ASSERT_GE(task->hits(), 1);
    runFrames(1);
    int ringing = 0;
    for (auto& fx : task->effects()) ringing += !fx->getBounds(&stage).isEmpty();
    EXPECT_GE(ringing, 1) << "the hit stone rings";
    EXPECT_LT(ringing, task->stones()) << "the others stay plain";
    EXPECT_FALSE(task->effects().front()->getBounds(&stage).isEmpty());
    for (int i = 0; i < 15; ++i) runFrames(1);
    for (auto& fx : task->effects()) EXPECT_TRUE(fx->getBounds(&stage).isEmpty()) << "the ring goes when it rests";
    task->free();
}

}  // namespace
}  // namespace tasktest
