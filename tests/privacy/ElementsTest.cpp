// The popup elements through real taps: the parents' task, the keypad, the age buttons and the
// year wheel (seeded, with a fixed year), buttons, texts with a link, pictures, vectors, tints.
#include <regex>

#include "game/privacy/elements/VobGates.h"
#include "game/privacy/elements/VobVisual.h"
#include "privacy/PrivacyFixture.h"

namespace privacytest {
namespace {

using namespace game::privacy;

// Elements are reached in two ways here: by their script name through ctrl_, to read their state,
// and by a display path through driver_, to tap them or read what is on show. The same gate is
// thus "prtask_t" for one and "ctrlEU.curPopUp.prtask_t" for the other.
class ElementsTest : public PrivacyTest {
protected:
    // The cast gives null when the element is of another type than T, so tests assert the pointer
    // before they read through it.
    template <class T> std::shared_ptr<T> el(const std::string& name) {
        return std::dynamic_pointer_cast<T>(ctrl_->element(name));
    }
    std::string text(const std::string& path) {
        auto tf = std::dynamic_pointer_cast<rt::TextField>(driver_->find(path));
        return tf ? tf->text() : "<none>";
    }
    // A plain char pointer, so each use wraps it in std::string first: two pointers cannot be
    // joined with +.
    static constexpr const char* P = "ctrlEU.curPopUp.";
};

TEST_F(ElementsTest, ParentsTaskJudgesAnswers) {
    apply("popup_group:{ popup_a:{ prtask_t:{ x:'0' } } }");
    auto t = el<VobParentsTask>("prtask_t");
    ASSERT_TRUE(t);
    std::smatch m;
    // The match results keep iterators into the matched string, so the task stays in a named local
    // for as long as m[1] and m[2] are read. Both factors are single digits from 1 to 9, which
    // puts the product between 1 and 81.
    std::string task = text(std::string(P) + "prtask_t.mc.txt_task");
    ASSERT_TRUE(std::regex_match(task, m, std::regex("([1-9]) x ([1-9]) = "))) << task;
    EXPECT_EQ(t->result, std::stoi(m[1]) * std::stoi(m[2]));
    // Gives the path of the first of the six buttons whose label equals the result (right) or
    // differs from it (wrong), and an empty string if there is none. Labels and result are read at
    // the moment of the call, so each later tap calls it again instead of reusing a path from
    // before an answer.
    auto buttonWith = [&](bool right) {
        for (int i = 0; i < 6; ++i) {
            std::string b = std::string(P) + "prtask_t.mc.b" + std::to_string(i);
            bool isRight = text(b + ".txt") == std::to_string(t->result);
            if (isRight == right) return b;
        }
        return std::string();
    };
    std::string wrong = buttonWith(false);
    ASSERT_FALSE(wrong.empty());
    ASSERT_TRUE(tap(wrong));
    // The first wrong answer gives state 2 and shows the hint; the second, counted in errorK,
    // gives state 3.
    EXPECT_EQ(t->state, 2);
    EXPECT_TRUE(driver_->isShown(std::string(P) + "prtask_t.mc.txt_wrong"));
    ASSERT_TRUE(tap(buttonWith(false)));
    EXPECT_EQ(t->state, 3);
    EXPECT_EQ(t->errorK, 2);
    ASSERT_TRUE(tap(buttonWith(true)));
    EXPECT_EQ(t->state, 1) << "a right answer counts after state 3 too";
    EXPECT_TRUE(t->clicked);

    // The difference: l - X = d with "X=?", its answer in 11 to 60.
    ctrl_->parseCmd("prtask_t.version=2;");
    std::string diff = text(std::string(P) + "prtask_t.mc.txt_task");
    // The captures are l and d, and the expected answer is l - d: a task "50 - X = 20" needs a
    // result of 30. The unknown stands in the middle, so the answer is not the number after the
    // equals sign.
    ASSERT_TRUE(std::regex_match(diff, m, std::regex("([0-9]+) - X = ([0-9]+)"))) << diff;
    EXPECT_EQ(std::stoi(m[1]) - std::stoi(m[2]), t->result);
    EXPECT_GE(t->result, 11);
    EXPECT_LE(t->result, 60);
    EXPECT_EQ(text(std::string(P) + "prtask_t.mc.txt_X"), "X=?");
    EXPECT_EQ(t->state, 1) << "a new kind keeps the state";
}

TEST_F(ElementsTest, KeypadAndAgeButtons) {
    apply("popup_group:{ popup_a:{ agebtns9_k:{ x:'-300' } agebtns20_a:{ x:'300', ageAdult:'16' } } }");
    auto k = el<VobAge9Btn>("agebtns9_k");
    ASSERT_TRUE(k);
    look("keypad.png");
    // Three digits are typed, 1, 2 and 3, but the age holds two: it stays 12 instead of becoming
    // 123 or 23.
    for (const char* d : {"b1", "b2", "b3"}) ASSERT_TRUE(tap(std::string(P) + "agebtns9_k.mc." + d));
    EXPECT_EQ(text(std::string(P) + "agebtns9_k.mc.txt_age"), "12") << "the third digit is refused";
    EXPECT_EQ(k->yearUser, 12);
    EXPECT_EQ(k->correctValue, 1);
    // One digit goes per tap, so the two digits of 12 need two taps. An emptied display counts as
    // age 0 and as no valid answer.
    ASSERT_TRUE(tap(std::string(P) + "agebtns9_k.mc.bb"));
    ASSERT_TRUE(tap(std::string(P) + "agebtns9_k.mc.bb"));
    EXPECT_EQ(text(std::string(P) + "agebtns9_k.mc.txt_age"), "");
    EXPECT_EQ(k->yearUser, 0);
    EXPECT_EQ(k->correctValue, 0);
    ASSERT_TRUE(tap(std::string(P) + "agebtns9_k.mc.b0"));
    // The field itself is fetched here because the text helper returns the characters without
    // their colour.
    auto display = std::dynamic_pointer_cast<rt::TextField>(driver_->find(std::string(P) + "agebtns9_k.mc.txt_age"));
    EXPECT_EQ(display->getTextFormat().color, 0xFF0000u) << "0 is shown red";
    EXPECT_EQ(k->correctValue, 0);

    auto a = el<VobAge20Btn>("agebtns20_a");
    ASSERT_TRUE(a);
    // Labels fall as the index rises, from 18+ at 1 to 0 at 19. The top label stays 18+ although
    // this element was given an ageAdult of 16.
    EXPECT_EQ(text(std::string(P) + "agebtns20_a.mc.b1.txt"), "18+");
    EXPECT_EQ(text(std::string(P) + "agebtns20_a.mc.b19.txt"), "0");
    ASSERT_TRUE(tap(std::string(P) + "agebtns20_a.mc.b1"));
    // The variable does not exist before the commands run, so the 18 read afterwards must have
    // come from the element.
    EXPECT_EQ(ctrl_->getVal("int_x"), nullptr);
    // The commands read the element's properties when they run, so they have to follow the tap.
    // The label "18+" arrives as the plain number 18.
    ctrl_->parseCmdList("int_x=agebtns20_a.userAge; int_c=agebtns20_a.correctValue;");
    EXPECT_EQ(ctrl_->getVal("int_x"), 18);
    EXPECT_EQ(ctrl_->getVal("int_c"), 1);
    EXPECT_EQ(text(std::string(P) + "agebtns20_a.mc.txt_age"), "18+");
    ASSERT_TRUE(tap(std::string(P) + "agebtns20_a.mc.bb"));
    EXPECT_EQ(a->yearUser, 0);
    ASSERT_TRUE(tap(std::string(P) + "agebtns20_a.mc.b19"));
    EXPECT_EQ(a->correctValue, 0) << "the button that reads 0";
}

TEST_F(ElementsTest, YearWheel) {
    // The year source is static and shared by all wheels, so the old one is kept and put back at
    // the end. The fixed year goes in before the popup is built, because the wheel's first year
    // comes from it: 2026 - 18 = 2008.
    auto saved = VobScroll::currentYear;
    VobScroll::currentYear = [] { return 2026; };
    apply("popup_group:{ popup_a:{ scroll_y:{ x:'-200' } scroll_z:{ x:'200' } } }");
    look("wheel.png");
    auto y = el<VobScroll>("scroll_y");
    auto z = el<VobScroll>("scroll_z");
    ASSERT_TRUE(y && z);
    // An untouched wheel shows dashes in its middle row, though its year already counts as 2008
    // and its age as 18. The first step up just puts 2008 in place of the dashes, while a first
    // step down moves on at once to 2009, hence the age of 17 for the second wheel.
    EXPECT_EQ(text(std::string(P) + "scroll_y.mc.txt"), "2008\n---\n2009\n");
    EXPECT_EQ(y->userAge(), 18);
    EXPECT_FALSE(y->yearMoved);
    ASSERT_TRUE(tap(std::string(P) + "scroll_y.mc.btnUp"));
    EXPECT_EQ(text(std::string(P) + "scroll_y.mc.txt"), "2007\n2008\n2009\n");
    EXPECT_TRUE(y->yearMoved);
    EXPECT_EQ(y->userAge(), 18);
    ASSERT_TRUE(tap(std::string(P) + "scroll_z.mc.btnDown"));
    EXPECT_EQ(z->yearUser, 2009);
    EXPECT_EQ(z->userAge(), 17);
    // Steps down never pass the current year.
    ctrl_->parseCmd("scroll_z.ageAdult=0;");
    // A new adult age sets the year again, even on a wheel that has been moved: 2026 - 0 = 2026.
    EXPECT_EQ(z->yearUser, 2026);
    ASSERT_TRUE(tap(std::string(P) + "scroll_z.mc.btnDown"));
    EXPECT_EQ(z->yearUser, 2026);
    // At the current year the bottom row is empty but keeps its line break, so the chosen year
    // stays in the middle.
    EXPECT_EQ(text(std::string(P) + "scroll_z.mc.txt"), "2025\n2026\n\n");
    VobScroll::currentYear = saved;
}

// Numbers a script feeds into the gates' and the texts' sums are held to sane ranges, from a
// property block as from a command: an adult age of 0 to 150 years, wrong answers up to 1000, text
// sizes of 1 to 400.
TEST_F(ElementsTest, ScriptNumbersAreHeldToSaneRanges) {
    auto saved = VobScroll::currentYear;
    VobScroll::currentYear = [] { return 2027; };
    // -3000000000 does not fit in 32 bits, so it must be held to 0 and not wrap round to some
    // other number.
    apply("popup_group:{ popup_a:{ scroll_z:{ x:'-400', ageAdult:'-3000000000' } scroll_y:{ x:'400' } "
          "btn_b:{ y:'250' } txt_t:{ y:'320', text:'T' } prtask_t:{ x:'0', y:'-30' } } }");
    struct Case {
        const char* command;  // empty: the element as the property block left it
        const char* read;
        int want;
    };
    // The rows run in order on the same elements and leave their values behind. The first two have
    // no command and check the property block; the errorK row leaves the count at 1000 for the
    // check after the loop. With the year at 2027, an adult age of 30 gives 1997.
    const Case cases[] = {
        {"", "scroll_z.yearUser", 2027},
        {"", "scroll_z.userAge", 0},
        {"scroll_y.ageAdult=str_-3000000000;", "scroll_y.yearUser", 2027},
        {"scroll_y.ageAdult=99999999999;", "scroll_y.userAge", 150},
        {"scroll_y.ageAdult=30;", "scroll_y.yearUser", 1997},
        {"prtask_t.errorMax=str_-5;", "prtask_t.errorMax", 0},
        {"prtask_t.errorK=99999999999;", "prtask_t.errorK", 1000},
        {"btn_b.textSize=99999999999;", "btn_b.txt.textSize", 400},
        {"txt_t.textSize=str_-3000000000;", "txt_t.textSize", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.read);
        if (*c.command) ctrl_->parseCmd(c.command);
        // The value is read back through a command, so the test sees the number a script would
        // get.
        ctrl_->parseCmd(std::string("int_read=") + c.read + ";");
        EXPECT_EQ(val("int_read"), c.want);
    }
    // A wrong answer at the top of the count still counts as one too many, without overflow.
    auto t = el<VobParentsTask>("prtask_t");
    ASSERT_TRUE(t);
    ctrl_->parseCmd("prtask_t.errorMax=99999999999;");
    // Taps a single wrong answer, passing over the button with the right one. errorK stands at
    // 1000 from the table and errorMax is held to 1000 as well, so the count has no room to rise,
    // yet the state must still become 3.
    for (int i = 0; i < 6; ++i) {
        std::string b = std::string(P) + "prtask_t.mc.b" + std::to_string(i);
        if (text(b + ".txt") == std::to_string(t->result)) continue;
        ASSERT_TRUE(tap(b));
        break;
    }
    EXPECT_EQ(t->errorK, 1000);
    EXPECT_EQ(t->state, 3);
    VobScroll::currentYear = saved;
}

// Held buttons step every eighth frame; a drag steps per 21 units of accumulated movement.
TEST_F(ElementsTest, YearWheelHeldAndDragged) {
    auto saved = VobScroll::currentYear;
    VobScroll::currentYear = [] { return 2026; };
    apply("popup_group:{ popup_a:{ scroll_y:{ x:'0' } } }");
    auto y = el<VobScroll>("scroll_y");
    ASSERT_TRUE(y);
    using K = rt::host::PointerInput::Kind;
    // Down and Up are queued separately, because the button has to stay pressed across many frames
    // between them.
    auto at = rt::host::Driver::centreOf(*driver_->find(std::string(P) + "scroll_y.mc.btnUp"));
    auto& player = driver_->player();
    player.queuePointer({K::Down, at.x, at.y});
    driver_->runFrames(1);
    int afterPress = y->yearUser;  // the first upward step counts as 0
    EXPECT_EQ(afterPress, 2008);
    // 16 frames at one step per eight make two steps, here from 2008 to 2006.
    driver_->runFrames(16);
    EXPECT_EQ(y->yearUser, afterPress - 2) << "two more steps in 16 frames";
    player.queuePointer({K::Up, at.x, at.y});
    driver_->runFrames(1);
    int released = y->yearUser;
    // Ten frames are longer than the eight between steps, so a button still taken as held would
    // show itself by another step.
    driver_->runFrames(10);
    EXPECT_EQ(y->yearUser, released);

    // A drag that jumps 30 units up and stays steps once.
    auto mid = rt::host::Driver::centreOf(*driver_->find(std::string(P) + "scroll_y.mc.txt"));
    player.queuePointer({K::Down, mid.x, mid.y});
    driver_->runFrames(1);
    player.queuePointer({K::Move, mid.x, mid.y - 30});
    // 30 units hold one full 21 and leave 9, too few for a second step. The pointer rests during
    // these five frames, so a wheel that added the same distance again each frame would go
    // further.
    driver_->runFrames(5);
    EXPECT_EQ(y->yearUser, released - 1);
    player.queuePointer({K::Up, mid.x, mid.y - 30});
    driver_->runFrames(1);
    VobScroll::currentYear = saved;
}

TEST_F(ElementsTest, ButtonsTextsAndLinks) {
    apply("popup_group:{ popup_a:{ btn_plain:{ x:'-400' } btn_sized:{ x:'0', textSize:'36' } "
          "txt_l:{ y:'200', width:'800', color:'0xFFFFFF', text:'Read <a color=0xFF9715 underline=1 textSize=30 "
          "onPress=[goto=privacy;]>our rules</a> now.' } txt_n:{ y:'300', text:'Plain <a underline=1>label</a> x' } } }");
    auto plain = el<VobButton>("btn_plain");
    auto sized = el<VobButton>("btn_sized");
    ASSERT_TRUE(plain && sized);
    EXPECT_EQ(plain->txt()->textSize(), 36);
    EXPECT_TRUE(plain->txt()->tf()->defaultTextFormat().bold);
    EXPECT_EQ(plain->txt()->tf()->defaultTextFormat().align, rt::TextAlign::Center);
    // Both buttons have size 36, one by default and one by its property, so the shift of 2 comes
    // from setting textSize and not from a different size.
    EXPECT_DOUBLE_EQ(sized->txt()->tf()->y(), plain->txt()->tf()->y() - 2) << "textSize places the box 2 higher";

    auto link = el<VobText>("txt_l");
    ASSERT_TRUE(link && link->btn());
    EXPECT_EQ(link->tf()->text(), "Read our rules now.");
    // The range starts at 5, after "Read ", and ends before 14, which covers the nine characters
    // of "our rules". In the second text, 6 to 11 covers "label" in the same way.
    auto labelFormat = link->tf()->getTextFormat(5, 14);
    EXPECT_EQ(labelFormat.color, 0xFF9715u);
    EXPECT_TRUE(labelFormat.underline);
    EXPECT_EQ(labelFormat.size, 30);
    EXPECT_EQ(link->tf()->getTextFormat(0, 4).color, 0xFFFFFFu);
    ASSERT_TRUE(tap(std::string(P) + "txt_l.btn"));
    EXPECT_EQ(privacyShown_, 1) << "the link's commands";
    EXPECT_TRUE(link->clicked) << "then the text element's own press handling";
    EXPECT_FALSE(el<VobText>("txt_n")->btn()) << "a link without commands makes no button";
    EXPECT_TRUE(el<VobText>("txt_n")->tf()->getTextFormat(6, 11).underline);
}

TEST_F(ElementsTest, PicturesVectorsAndTints) {
    // One colour is written in three ways: 16750357 is 0xFF9715 in decimal. Its parts 255, 151 and
    // 21 over 255 give the multipliers 1, 0.59 and 0.08, kept to two decimals.
    apply("popup_group:{ popup_a:{ pic_a:{ width:'200', defPic:'BmpBgHoney' } pic_b:{ defPic:'BmpBgHoney', color:'#FF9715' } "
          "pic_c:{ color:'0xFF9715' } pic_d:{ color:'16750357' } pic_none:{ defPic:'Nothing' } "
          "vec_a:{ color:'#FF9715', defPic:'VecBgHoney' } vec_b:{ defPic:'VecBgBlue' } vec_c:{ defPic:'VecBgBlue' } } }");
    auto a = el<VobPicture>("pic_a"), b = el<VobPicture>("pic_b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bmp()->bitmapData(), b->bmp()->bitmapData()) << "one shared bitmap";
    ASSERT_TRUE(a->bmp()->bitmapData());
    EXPECT_DOUBLE_EQ(a->bmp()->width(), 200) << "a width set before defPic is kept";
    for (const char* name : {"pic_b", "pic_c", "pic_d"}) {
        const auto& ct = ctrl_->element(name)->colorTransform();
        EXPECT_DOUBLE_EQ(ct.redMultiplier, 1) << name;
        EXPECT_DOUBLE_EQ(ct.greenMultiplier, 0.59) << name;
        EXPECT_DOUBLE_EQ(ct.blueMultiplier, 0.08) << name;
    }
    // An unknown picture name leaves the element in place with an empty bitmap.
    EXPECT_FALSE(el<VobPicture>("pic_none")->bmp()->bitmapData());
    auto va = el<VobVector>("vec_a");
    EXPECT_TRUE(va->mc());
    EXPECT_DOUBLE_EQ(va->colorTransform().greenMultiplier, 0.59) << "the tint covers a clip that comes later";
    // Bitmap data can be shared between pictures, but a clip has one parent at a time, so two
    // elements with the same defPic need a clip each.
    EXPECT_NE(el<VobVector>("vec_b")->mc(), el<VobVector>("vec_c")->mc());
    ctrl_->parseCmd("vec_b.defPic=str_VecBgHoney;");
    EXPECT_EQ(el<VobVector>("vec_b")->numChildren(), 1) << "one clip at a time";
}

TEST_F(ElementsTest, PressesRunOnPressAndAGotoInAPressKeepsThePressedElementAlive) {
    apply("popup_group:{ popup_a:{ btn_a:{ text:'Go', onPress:'int_p=1; goto=popup_b; int_after=1;' } } "
          "popup_b:{ ctrl_c:{ onEf:'int_ef=1;' } txt_b:{ text:'B' } } }");
    // Held weakly, since a shared pointer in the test would itself keep the button alive and the
    // expiry check below could not hold.
    std::weak_ptr<VobButton> pressed = el<VobButton>("btn_a");
    ASSERT_TRUE(tap(std::string(P) + "btn_a"));
    EXPECT_TRUE(ctrl_->element("txt_b")) << "the goto ran";
    EXPECT_EQ(ctrl_->getVal("int_p"), 1);
    look("after_press.png");
    EXPECT_EQ(ctrl_->getVal("int_after"), 1) << "commands after a goto still run";
    EXPECT_TRUE(ctrl_->element("txt_b"));
    EXPECT_TRUE(pressed.expired()) << "released once its handler returned";
    EXPECT_EQ(ctrl_->getVal("int_ef"), 1) << "the per-frame text of a ctrl element";
}

}  // namespace
}  // namespace privacytest
