// The price-tag locks: every listed item is laid out unlocked, whatever parts its screen has.
#include <string>

#include "WebgameFixture.h"
#include "game/steps/help/LockStringHelp.h"
#include "game/webgame/utils/DisplayObjectFilter.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"

using game::steps::LockStringHelp;
using game::webgame::DisplayObjectFilter;

namespace webgame_test {
namespace {

std::shared_ptr<rt::Sprite> part(rt::DisplayObjectContainer& parent, const std::string& name) {
    auto s = std::make_shared<rt::Sprite>();
    s->setName(name);
    s->graphics().beginFill(0x3C8CE7);
    s->graphics().drawRect(0, 0, 40, 40);
    parent.addChild(s);
    return s;
}

}  // namespace

TEST_F(WebgameTest, LocksShowEveryListedItemUnlocked) {
    auto screen = std::make_shared<rt::MovieClip>();
    root->addChild(screen);
    // Item 2: everything. Item 3: no price tag. Item 4: no lock. Item 5: no item.
    auto item2 = part(*screen, "tool_2"), lock2 = part(*screen, "lock_2"), tag2 = part(*screen, "bg_2");
    auto txt2 = std::make_shared<rt::TextField>();
    txt2->setName("txt");
    txt2->setText("800");
    tag2->addChild(txt2);
    auto item3 = part(*screen, "tool_3"), lock3 = part(*screen, "lock_3");
    auto item4 = part(*screen, "tool_4");
    auto lock5 = part(*screen, "lock_5");
    for (auto& item : {item2, item3, item4}) DisplayObjectFilter::gray(*item);

    LockStringHelp locks;
    locks.addCostNum(2, 800);
    locks.addCostNum(3, 1000);
    EXPECT_EQ(locks.costOf(3), 1000);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0) locks.setData(screen, {2, 3, 4, 5}, "TOOL_KILL", "tool_");
        else locks.fresh();  // the same picture again
        EXPECT_TRUE(item2->filters().empty());
        EXPECT_FALSE(lock2->visible());
        EXPECT_FALSE(tag2->visible());
        EXPECT_FALSE(txt2->visible());
        EXPECT_TRUE(item3->filters().empty());
        EXPECT_FALSE(lock3->visible());
        EXPECT_EQ(item4->filters().size(), 1u);  // left untouched without its lock
        EXPECT_TRUE(lock5->visible());           // and without its item
    }
    EXPECT_EQ(locks.saveType(), "TOOL_KILL");
    locks.dispose();

    LockStringHelp orphan;
    orphan.fresh();
    EXPECT_TRUE(log.contains("[LockStringHelp] no screen clip set"));
}

}  // namespace webgame_test
