// The language picker: its grid, the fade of its popup under the pointer, a tap that switches the
// language, missing flags, the placeholder that shows it, and a picture of it open with every flag.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LocFixture.h"
#include "RefImage.h"
#include "game/localization/McComboBox.h"
#include "game/localization/Symbol5_796.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"

namespace loctest {
namespace {

using game::McComboBox;

// An engine with a picker of our own layout and entries.
struct SmallEngine : game::Localization {
    SmallEngine(int columns, const std::string& alignment) : Localization(columns, alignment) {}
    using Localization::addLanguage;
    using Localization::changeLang;
};

// The root catalogue's picker on a headless stage, inside a root document where the root's art puts it.
struct PickerStage : LocTest {
    void SetUp() override {
        LocTest::SetUp();
        loc = std::make_shared<TestCatalogue>();
        root->setName("root");
        host.player().setRoot(root);
        picker = loc->mcComboBox();
        picker->setName("picker");
        // Where the root's art puts it: the open grid then stays on the stage.
        picker->setX(kX);
        picker->setY(kY);
        root->addChild(picker);
    }
    void pointerAt(double x, double y) {
        host.player().queuePointer({rt::host::PointerInput::Kind::Move, x, y});
    }
    static constexpr double kX = 24, kY = 22;
    void pointerOverPicker() { pointerAt(kX + 20, kY + 17); }
    // A finger's tap on the closed picker.
    void pressPicker() {
        pointerOverPicker();
        host.player().queuePointer({rt::host::PointerInput::Kind::Down, kX + 20, kY + 17});
        host.player().queuePointer({rt::host::PointerInput::Kind::Up, kX + 20, kY + 17});
    }

    rt::host::HeadlessHost host;
    rt::host::Driver driver{host};
    std::shared_ptr<rt::Sprite> root = std::make_shared<rt::Sprite>();
    std::shared_ptr<TestCatalogue> loc;
    std::shared_ptr<McComboBox> picker;
};

// Five columns of finger-sized buttons below the picker; on the root's art (the picker at the top
// left of the 1365 x 768 stage) the whole grid stays on the stage.
TEST_F(LocTest, GridOfTheGameCatalogue) {
    TestCatalogue loc;
    const auto picker = loc.picker();
    const auto& btns = picker->buttons();
    ASSERT_EQ(btns.size(), 27u);
    const int w = static_cast<int>(btns[0].clip->width());
    const int h = static_cast<int>(btns[0].clip->height());
    const double closed = picker->closedHeight();
    EXPECT_GE(closed, 90) << "the closed picker is big enough for a finger";
    EXPECT_GE(h, 90) << "so is every button";
    const double top = closed + 8;
    const rt::Point placed{24, 22};  // where the root's art puts the placeholder
    for (int n = 0; n < 27; ++n) {
        SCOPED_TRACE(n);
        const auto& b = *btns[n].clip;
        EXPECT_DOUBLE_EQ(b.x(), (n % 5) * w);
        EXPECT_DOUBLE_EQ(b.y(), top + (n / 5) * h);
        EXPECT_EQ(btns[n].lang, loc.languages()[n]);
        // Each new button lies beneath the earlier ones, and the panel beneath them all.
        EXPECT_EQ(picker->selectPopUp()->getChildIndex(btns[n].clip.get()), 27 - n);
        EXPECT_GE(placed.x + b.x(), 0);
        EXPECT_LE(placed.x + b.x() + b.width(), 1365);
        EXPECT_LE(placed.y + b.y() + b.height(), 768);
    }
    EXPECT_EQ(picker->selectPopUp()->getChildAt(0)->name(), "panel");
    const rt::Rect grid = picker->selectPopUp()->getBounds(picker.get());
    EXPECT_GE(placed.x + grid.x, 0);
    EXPECT_LE(placed.x + grid.x + grid.width, 1365);
    EXPECT_LE(placed.y + grid.y + grid.height, 768);
    EXPECT_EQ(btns[26].lang->iconLabel, "cs");
    EXPECT_DOUBLE_EQ(btns[26].clip->y(), top + 5 * h);
    EXPECT_DOUBLE_EQ(btns[26].clip->x(), w);
    EXPECT_EQ(picker->INS(), picker);
}

TEST_F(LocTest, CentredGridAndMissingFlags) {
    SmallEngine e(3, game::Localization::MENU_ALIGNMENT_CENTER);
    EXPECT_EQ(e.picker()->INS(), nullptr);
    e.addLanguage("LocalizationGAMETITLE_DE", "de", "DE", "deutsch");
    EXPECT_EQ(e.picker()->INS(), nullptr);  // fewer than two buttons
    e.addLanguage("LocalizationGAMETITLE_FR", "fr", "FR", "français");
    e.addLanguage("LocalizationGAMETITLE_EN", "xx_nowhere", "XX", "elsewhere");
    e.addLanguage("LocalizationGAMETITLE_IT", "it", "IT", "italiano");
    const auto& btns = e.picker()->buttons();
    const int w = static_cast<int>(btns[0].clip->width());
    for (int n = 0; n < 4; ++n) EXPECT_DOUBLE_EQ(btns[n].clip->x(), (150.0 - 3 * w) / 2 + (n % 3) * w);
    EXPECT_DOUBLE_EQ(btns[3].clip->y(), e.picker()->closedHeight() + 8 + btns[0].clip->height());
    // The entry without a flag shows "gg" on its button and leaves the picker's flag as it was.
    auto flagOf = [](const rt::MovieClip& clip) { return clip.child<rt::MovieClip>("flag")->currentFrameLabel(); };
    EXPECT_EQ(flagOf(*btns[2].clip), "gg");
    EXPECT_TRUE(log_.contains("flag clip missing for 'xx_nowhere'"));
    e.changeLang(btns[1].lang);
    EXPECT_EQ(flagOf(*e.picker()), "fr");
    e.changeLang(btns[2].lang);
    EXPECT_EQ(flagOf(*e.picker()), "fr");
    EXPECT_EQ(e.picker()->child<rt::TextField>("txt")->text(), "ELSEWHERE");
}

TEST_F(PickerStage, PopupFadesInAndOut) {
    auto popup = picker->selectPopUp();
    driver.runFrames(1);
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(picker->currentFrame(), 1);

    // The pointer resting over the picker opens nothing; a press does.
    pointerOverPicker();
    driver.runFrames(2);
    EXPECT_FALSE(popup->visible());
    const auto& firstName = *picker->buttons()[0].clip->child<rt::TextField>("txt");
    EXPECT_EQ(loc->areaRecord(firstName), nullptr) << "names are fitted when the grid is first shown";
    pressPicker();
    driver.runFrames(1);
    EXPECT_DOUBLE_EQ(popup->alpha(), 0.5);
    EXPECT_TRUE(popup->visible());
    EXPECT_EQ(picker->currentFrame(), 2);
    EXPECT_NE(loc->areaRecord(firstName), nullptr);
    driver.runFrames(1);
    EXPECT_DOUBLE_EQ(popup->alpha(), 1);
    driver.runFrames(3);
    EXPECT_DOUBLE_EQ(popup->alpha(), 1);

    // Over the grid the popup stays open.
    const rt::Point overGrid = rt::host::Driver::centreOf(*picker->buttons()[12].clip);
    pointerAt(overGrid.x, overGrid.y);
    driver.runFrames(2);
    EXPECT_TRUE(picker->selectPopUpShow());
    EXPECT_DOUBLE_EQ(popup->alpha(), 1);

    pointerAt(1360, 760);  // away from the picker and its grid
    driver.runFrames(1);
    EXPECT_DOUBLE_EQ(popup->alpha(), 0.5);
    driver.runFrames(1);
    EXPECT_DOUBLE_EQ(popup->alpha(), 0);
    EXPECT_TRUE(popup->visible());
    EXPECT_EQ(picker->currentFrame(), 2);
    driver.runFrames(1);
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(picker->currentFrame(), 1);

    // A second press closes it at once.
    pressPicker();
    driver.runFrames(2);
    EXPECT_TRUE(popup->visible());
    pressPicker();
    driver.runFrames(1);
    EXPECT_FALSE(popup->visible());

    // Off the stage the popup closes and the update stops.
    pressPicker();
    driver.runFrames(2);
    root->removeChild(picker);
    EXPECT_FALSE(picker->selectPopUp()->visible());
    picker->selectPopUp()->setAlpha(0.5);
    driver.runFrames(2);
    EXPECT_DOUBLE_EQ(picker->selectPopUp()->alpha(), 0.5);
}

TEST_F(PickerStage, TapOnAButtonSwitchesAndCloses) {
    auto label = field(600, 100, 300, 50, 20, root.get());
    loc->locText(*label, game::LocalizationGAMETITLE::IDS_TR_PLAY, 1, true, game::LocalizationBase::CASE_UP);
    EXPECT_EQ(label->text(), "PLAY");
    pressPicker();
    driver.runFrames(2);
    auto es = driver.find("picker.selectPopUp.es_ar.msk");
    ASSERT_NE(es, nullptr);
    ASSERT_TRUE(driver.tap("picker.selectPopUp.es_ar.msk"));
    EXPECT_EQ(loc->langNow()->iconLabel, "es_ar");
    EXPECT_EQ(label->text(), "JUGAR");
    EXPECT_EQ(picker->child<rt::TextField>("txt")->text(), "ESPAÑOL");
    EXPECT_EQ(picker->child<rt::MovieClip>("flag")->currentFrameLabel(), "es_ar");
    EXPECT_EQ(savedOnDisk(), "AR");
    // Closed at once, whatever the fade had reached.
    EXPECT_FALSE(picker->selectPopUp()->visible());
    EXPECT_DOUBLE_EQ(picker->selectPopUp()->alpha(), 0);
}

TEST_F(PickerStage, ButtonHighlightsUnderThePointer) {
    pressPicker();
    driver.runFrames(2);
    auto btn = std::static_pointer_cast<rt::MovieClip>(driver.find("picker.selectPopUp.de"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->currentFrame(), 1);
    const rt::Point c = rt::host::Driver::centreOf(*btn);
    pointerAt(c.x, c.y);
    driver.runFrames(1);
    EXPECT_EQ(btn->currentFrame(), 2);
    pointerOverPicker();
    driver.runFrames(1);
    EXPECT_EQ(btn->currentFrame(), 1);
}

TEST_F(LocTest, PlaceholderShowsTheRootPicker) {
    TestCatalogue loc;
    auto text = field(0, 0, 300, 40, 20);
    loc.locText(*text, game::LocalizationGAMETITLE::IDS_TR_MENU, 1);
    text->setText("stale");
    game::Symbol5_796::setCatalogueSource([&loc]() -> game::Localization* { return &loc; });
    auto& lib = rt::art::Library::instance();
    lib.bind<game::Symbol5_796>("Symbol5_796");
    auto first = lib.createAs<game::Symbol5_796>("Symbol5_796");
    auto second = lib.createAs<game::Symbol5_796>("Symbol5_796");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(first->numChildren(), 0);  // the placeholder drawing
    // The first-frame script, as the player runs it.
    rt::MovieClip::runPendingScripts(*first);
    EXPECT_TRUE(first->holdsPicker());
    EXPECT_EQ(loc.picker()->parent(), first.get());
    EXPECT_EQ(first->numChildren(), 1);
    EXPECT_EQ(text->text(), "Menu");  // reading the picker rewrote the listed fields
    rt::MovieClip::runPendingScripts(*second);
    EXPECT_EQ(loc.picker()->parent(), second.get());
    game::Symbol5_796::setCatalogueSource(nullptr);
}

// The open picker with every flag where the root's art puts it; the picture is the reference for
// the flags' drawings and shows that the grid fits the stage.
TEST_F(LocTest, OpenPickerPicture) {
    TestCatalogue loc;
    auto picker = loc.picker();
    picker->fitButtonNames();
    picker->selectPopUp()->setVisible(true);
    picker->selectPopUp()->setAlpha(1);
    picker->gotoAndStop(2);
    rt::render::Renderer r(1365, 768);
    renderTo(r, *picker, -24, -22);
    EXPECT_TRUE(matchesReference(r, "picker_open"));
}

TEST_F(LocTest, FlagsForEveryEntryAndTheFallback) {
    loadArtOnce();
    auto flag = rt::art::Library::instance().createAs<rt::MovieClip>("LocFlag");
    ASSERT_NE(flag, nullptr);
    TestCatalogue loc;
    for (const auto& l : loc.languages()) {
        flag->gotoAndStop(l->iconLabel);
        EXPECT_EQ(flag->currentFrameLabel(), l->iconLabel);
    }
    flag->gotoAndStop("gg");
    EXPECT_EQ(flag->currentFrameLabel(), "gg");
    EXPECT_EQ(flag->totalFrames(), 28);
    // The parts the code looks up by name.
    auto names = [](const char* symbol) {
        const auto v = rt::art::Library::instance().instanceNames(symbol);
        return std::set<std::string>(v.begin(), v.end());
    };
    EXPECT_EQ(names("LocComboBoxMc"), (std::set<std::string>{"flag", "txt"}));
    EXPECT_EQ(names("LocBtnMc"), (std::set<std::string>{"flag", "txt", "msk"}));
    EXPECT_EQ(rt::art::Library::instance().timeline("LocBtnMc")->totalFrames, 2);
    EXPECT_EQ(rt::art::Library::instance().timeline("LocComboBoxMc")->totalFrames, 2);
}

}  // namespace
}  // namespace loctest
