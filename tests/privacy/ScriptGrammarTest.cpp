// The popup script's grammar and commands, by a table of scripts (good and hostile): what each
// leaves in the table, which debug lines it writes, and that nothing crashes, hangs or throws.
#include <cmath>
#include <algorithm>
#include <map>

#include "game/privacy/ScriptText.h"
#include "game/privacy/elements/VobVisual.h"
#include "privacy/PrivacyFixture.h"

namespace privacytest {
namespace {

using game::privacy::ScriptError;
namespace script = game::privacy::script;

// Feeds script texts to a fresh controller and compares the table, the log and the number of times
// the flow closed. The first half is driven by rows from cases(), which ScriptTable applies one by
// one. The later tests take up what a row cannot express: the splitting functions called directly,
// the art library, and popups whose elements, buttons and per-frame texts change one another.
// Scripts go in through apply() and results are read with val(), or from dicVal() where the stored
// value differs from the one read.
struct Case {
    // The defaults let a row stop at its last interesting column; a row without a closed count
    // expects the flow to stay open.
    Case(const char* w, std::string t, std::map<std::string, rt::Value> v = {}, std::vector<std::string> l = {},
         int c = 0)
        : what(w), text(std::move(t)), values(std::move(v)), lines(std::move(l)), closed(c) {}
    const char* what;
    std::string text;
    std::map<std::string, rt::Value> values;  // null: must read null
    std::vector<std::string> lines;            // fragments that must be logged
    int closed = 0;                            // times the flow closed
};

// Depth 1 gives onStart:'if(int_a==null)[int_deep=1;]'. No level sets int_a, so each condition
// holds, and an int_deep that stays null can be blamed on the depth limit and not on a false test.
std::string nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "if(int_a==null)[";
        close += "]";
    }
    return "onStart:'" + open + "int_deep=1;" + close + "'";
}

// In the glued row the bracket command swallows the 'i', which leaves f(int_x==5)[int_z=7;]; its
// list then runs, so int_z becomes 7 although int_x is 0. The row on non-numbers leaves num_b out
// of its expectations because NaN does not compare equal to itself. A null in the values column is
// a real expectation: the name must still be unset, which is how rows show that a command did not
// run.
std::vector<Case> cases() {
    return {
        {"a goto without its ';' runs nothing", "onStart:'goto=game'", {}, {}, 0},
        {"two semicolons in a row: both commands run", "onStart:'int_a=1;; int_b=2;'", {{"int_a", 1}, {"int_b", 2}}},
        {"a bracket command glued to an if takes its 'i': the list runs untested",
         "onStart:'int_x=0; [int_y=1;]if(int_x==5)[int_z=7;]'", {{"int_y", 1}, {"int_z", 7}}},
        {"int_agree==null holds while unset; int_age>=18 is false while unset",
         "onStart:'if(int_agree==null)[int_a=1;] if(int_age>=18)[int_b=1;]'", {{"int_a", 1}, {"int_b", nullptr}}},
        {"-1 is a name, and reads null", "onStart:'int_a=5; int_a=-1;'", {{"int_a", nullptr}}},
        {"str_ gives the text after it; a str global cannot be read", "onStart:'str_name=str_Hello; str_b=str_name;'",
         {{"str_name", "Hello"}, {"str_b", "name"}}},
        {"non-numbers: NaN, 0 for an int", "onStart:'int_a=1a; num_b=1a;'", {{"int_a", 0}}},
        {"comparisons with a text that is no number are false", "onStart:'int_a=3; if(int_a>str_x)[int_b=1;] if(int_a!=2)[int_c=1;]'",
         {{"int_b", nullptr}, {"int_c", 1}}},
        {"a condition without an operator is false", "onStart:'if(int_a)[int_b=1;]'", {{"int_b", nullptr}}},
        {"an if without parentheses does not run its list", "onStart:'if int_a==null [int_b=1;]'", {{"int_b", nullptr}}},
        {"a command without '=' does nothing", "onStart:'int_a; int_b=2;'", {{"int_b", 2}}},
        {"nested conditions", "onStart:'if(int_a==null)[int_b=1; if(int_b==1)[int_c=2;] ]'", {{"int_b", 1}, {"int_c", 2}}},
        {"btnMainConsent stores the real scale, which reads cut", "onStart:'btnMainConsent=0.5;'", {{"int_btn_consent", 0}}},
        {"tr writes the value", "onStart:'int_a=4; tr=int_a;'", {{"int_a", 4}}, {"\tint_a = 4"}},
        {"a parameter sets a path on the controller", "btnMainConsent.scaleX:'0.25', onStart:'int_a=1;'", {{"int_a", 1}}},
        {"a parameter the controller lacks is skipped", "nothing:'1', onStart:'int_a=1;'", {{"int_a", 1}},
         {"\t!!!\t[CtrlEU]:mainParse: no parameter in element 'nothing'"}},
        {"hostile parameter paths reach nothing", "parent.visible:'0', stage.x:'5', root.alpha:'0', onStart:'int_a=1;'",
         {{"int_a", 1}}, {"mainParse: no parameter in element 'parent.visible'", "'stage.x'", "'root.alpha'"}},
        {"a '[' without its ']' fails the whole text", "onStart:'int_a=1; if(int_b==null)[int_c=1;'",
         {{"int_a", nullptr}, {"int_c", nullptr}}, {"[CtrlEU] the start commands stopped: a '[' without its ']'"}},
        {"an unclosed quote ends the pairs", "onStart:'int_a=1;' int_b:'2", {{"int_a", 1}}, {"a quote of the parameters is not closed"}},
        {"deep nesting is refused, without a stack overflow", nested(5000), {{"int_deep", nullptr}},
         {"nested deeper than"}},
        {"a failing command stops its text; what ran keeps its effect",
         "onStart:'int_a=1; this.nothing.x=1; int_b=1;'", {{"int_a", 1}, {"int_b", nullptr}}, {"no member 'nothing'"}},
        {"the built-in script", CtrlEU::kBuiltInScript,
         {{"int_callback", 0}, {"int_iba", 0}, {"int_agree", nullptr}, {"int_coppa", 1}, {"int_coppa_eu", 1},
          {"int_coppa_wr", 1}, {"int_parental_check", 0}, {"int_fundingchoice", 1}, {"int_skip_fundingchoice", 1},
          {"str_country", nullptr}},
         {},
         1},
        {"start commands that set int_agree show no popup",
         "onStart:'int_agree=1;' popup_group:{ popup_a:{ txt_a:{text:'A'} } }", {{"int_agree", 1}}},
    };
}

TEST_F(PrivacyTest, ScriptTable) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        // Log and counter are emptied for each row; otherwise a line or a close from an earlier
        // script could satisfy this one.
        log_.clear();
        closed_ = 0;
        // A new controller per row keeps values set by one script from deciding the conditions of
        // the next, many of which test for null.
        if (ctrl_) root_->removeChild(ctrl_);
        make();
        apply(c.text);
        for (const auto& [name, v] : c.values) EXPECT_EQ(val(name), v) << name;
        for (const auto& line : c.lines) EXPECT_TRUE(log_.contains(line)) << "missing line: " << line;
        EXPECT_EQ(closed_, c.closed);
        // This also holds for the last row, which does define a popup: int_agree is set by its
        // start commands, so the popup is not shown.
        EXPECT_FALSE(ctrl_->popupShown());
    }
}

// Two routes lead to the same scale. The parameter path sets the property on the button, while the
// command also records the number in the table under int_btn_consent.
TEST_F(PrivacyTest, TheParameterPathSetsTheConsentButtonAndTheCommandStoresItsScale) {
    auto& c = make();
    apply("btnMainConsent.scaleX:'0.25'");
    EXPECT_DOUBLE_EQ(c.btnMainConsent()->scaleX(), 0.25);
    apply("onStart:'btnMainConsent=0.5;'");
    EXPECT_DOUBLE_EQ(c.btnMainConsent()->scaleX(), 0.5);
    // Read from the table itself, because getVal converts by the int_ prefix and would give 0 for
    // 0.5.
    EXPECT_EQ(c.dicVal()["int_btn_consent"], 0.5) << "stored unconverted";
}

TEST_F(PrivacyTest, ScriptsOverTheLimitAreRefusedWhole) {
    auto& c = make();
    // The padding alone is as long as the limit, so the valid command in front pushes the text
    // over it. int_a staying null then shows that the text is not cut to size and run in part.
    std::string big = "onStart:'int_a=1;'" + std::string(CtrlEU::kMaxScriptBytes, ' ');
    EXPECT_FALSE(c.parse(big));
    EXPECT_TRUE(val("int_a").is_null());
    EXPECT_FALSE(c.parsed());
    EXPECT_TRUE(log_.contains("is refused (more than 256 KB)"));
}

TEST_F(PrivacyTest, PiecesAndPairsOfTheGrammar) {
    EXPECT_EQ(script::pieces("a=1;b=2").size(), 1u) << "text after the last piece is no piece";
    // The second semicolon does not end an empty piece; it becomes the first character of the next
    // one.
    EXPECT_EQ(script::pieces("a=1;; b=2;"), (std::vector<std::string>{"a=1;", "; b=2;"}));
    // A bracket piece takes one character beyond its ']', here the space. When a command follows
    // directly, that character is the command's first letter.
    EXPECT_EQ(script::pieces("[x=1;] y=2;"), (std::vector<std::string>{"[x=1;] ", "y=2;"}));
    EXPECT_THROW(script::pieces("a=1; [b=2;"), ScriptError);
    // The comma and the spaces between pairs are dropped, but the line break stays in front of the
    // third name.
    auto pairs = script::pairs("a:'1', b.c: '2'\nd:'3'");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].name, "a");
    EXPECT_EQ(pairs[1].name, "b.c");
    EXPECT_EQ(pairs[1].value, "2");
    EXPECT_EQ(pairs[2].name, "\nd") << "a line break is not a separator";
    // The depth goes 1 at x, 2 at a, back to 1 at the quoted brace and 0 at the next one, which
    // ends x. The brace left over does not spoil the name of the object after it.
    auto objs = script::objects("x:{ a:{ b:'}' } } y:{z}");
    ASSERT_EQ(objs.size(), 2u) << "a brace inside quotes is counted too: x closes early";
    EXPECT_EQ(objs[1].name, "y");
    bool unbalanced = false;
    // Two braces open and one closes, so p never ends: the result is empty and the flag tells this
    // apart from a text without objects.
    EXPECT_TRUE(script::objects("p:{ q:{ }", &unbalanced).empty());
    EXPECT_TRUE(unbalanced);
}

// Every symbol and part the privacy code asks for is in the art.
TEST_F(PrivacyTest, TheArtHoldsEverySymbolAndPartThePopupsName) {
    auto& lib = rt::art::Library::instance();
    // An empty list asks for the symbol alone; otherwise the names are the children that must
    // exist inside it. Renaming an instance in the art breaks this test before it breaks a popup.
    const std::map<std::string, std::vector<std::string>> parts = {
        {"BtnMainPrivacy", {}}, {"BtnMainConsent", {}}, {"McBgCover", {}}, {"BmpBgDark", {}}, {"BmpBgHoney", {}},
        {"BmpBtnHoney", {}}, {"BmpFlagUp", {}}, {"BmpFlagDown", {}}, {"VecBgHoney", {}}, {"VecBgBlue", {}},
        {"McParentsTask", {"txt_task", "txt_X", "txt_wrong", "b0", "b1", "b2", "b3", "b4", "b5"}},
        {"McAge9", {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "bb", "txt_age"}},
        {"McScroll", {"btnUp", "btnDown", "txt"}},
    };
    for (const auto& [symbol, names] : parts) {
        ASSERT_TRUE(lib.hasSymbol(symbol)) << symbol;
        auto have = lib.instanceNames(symbol);
        for (const auto& n : names) EXPECT_NE(std::find(have.begin(), have.end(), n), have.end()) << symbol << "." << n;
    }
    auto age20 = lib.instanceNames("McAge20");
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(std::find(age20.begin(), age20.end(), "b" + std::to_string(i)), age20.end()) << i;
    // Being in the library is not enough for these bitmaps: the picture base must also be able to
    // hand them out by name.
    for (const char* bitmap : {"BmpBgDark", "BmpBgHoney", "BmpBtnHoney", "BmpFlagUp", "BmpFlagDown"})
        EXPECT_TRUE(game::privacy::VobPicBase::INS().getPic(bitmap)) << bitmap;
}

// Popups: elements made by kind, hostile paths that change nothing, missing members and kinds.
TEST_F(PrivacyTest, ElementFailuresAreLoggedPerPairAndByKind) {
    auto& c = make();
    // One popup holds several failures at once, so the test can tell how far each reaches. A bad
    // pair costs that pair, a failing onStart leaves the popup standing, and the element title,
    // which has no kind prefix, stops the building so that txt_after is not made.
    apply("popup_group:{ popup_a:{ txt_title:{text:'T', nothing:'1', x:'10'} txt_title2:{text:'U'} "
          "ctrl_h:{onStart:'this.parent.visible=false;'} ctrl_k:{onStart:'txt_title.tf.stage=1;'} "
          "ctrl_f:{onStart:'this.frameS=1;'} prtask_m:{mc.frameS:'nolabel', mc.b0.frameS:'2', x:'5'} "
          "title:{text:'no kind'} txt_after:{text:'never'} } }");
    EXPECT_TRUE(c.popupShown());
    ASSERT_TRUE(c.element("txt_title"));
    EXPECT_EQ(c.element("txt_title")->x(), 10) << "the pairs after a failing one are still set";
    EXPECT_TRUE(c.element("txt_title2"));
    EXPECT_FALSE(c.element("txt_after")) << "an element without a kind ends the popup";
    EXPECT_TRUE(log_.contains("\t!!!\t[CtrlEU]:no parameter in element 'txt_title'->nothing"));
    EXPECT_TRUE(log_.contains("no parameter in element 'ctrl_h'->onStart"));
    EXPECT_TRUE(log_.contains("no parameter in element 'ctrl_k'->onStart"));
    EXPECT_TRUE(log_.contains("element 'title' has no kind"));
    EXPECT_TRUE(log_.contains("no parameter in element 'ctrl_f'->onStart")) << "the container's own frame is no member";
    EXPECT_TRUE(log_.contains("no parameter in element 'prtask_m'->mc.frameS"));
    EXPECT_TRUE(log_.contains("no frame label 'nolabel'"));
    EXPECT_TRUE(log_.contains("no parameter in element 'prtask_m'->mc.b0.frameS"));
    // Both frame settings before it failed, and x is still applied.
    EXPECT_EQ(c.element("prtask_m")->x(), 5);
    // ctrl_h tried to hide its parent, so the controller and the root must both still be visible.
    EXPECT_TRUE(c.visible());
    EXPECT_TRUE(root_->visible());
    c.dispose();
    // box_title has a prefix, so it fails as an unknown kind, a different message from the one for
    // title, which has none.
    apply("popup_group:{ popup_b:{ box_title:{text:'x'} } }");
    EXPECT_TRUE(log_.contains("element 'box_title' is of no known kind"));
}

TEST_F(PrivacyTest, AGotoToAMissingPopupClosesThePopupsAndTheBuiltInValuesStandIn) {
    auto& c = make();
    apply("popup_group:{ popup_a:{ btn_go:{text:'Go', onPress:'goto=popup_nowhere;'} } }");
    ASSERT_TRUE(c.popupShown());
    // The tap runs the button's onPress text, so the missing popup is met after popup_a has been
    // built and not while the script is read.
    ASSERT_TRUE(tap("ctrlEU.curPopUp.btn_go"));
    EXPECT_TRUE(log_.contains("\t!!!\t[CtrlEU]:findBody >> no key in arr popup_nowhere"));
    EXPECT_FALSE(c.popupShown());
    // Closing has to empty the container and take the shadow off its parent, not just clear the
    // shown state.
    EXPECT_EQ(c.curPopUp()->numChildren(), 0);
    EXPECT_FALSE(c.bgShadow()->parent());
    EXPECT_EQ(closed_, 1) << "on a first run the built-in script closes the flow";
    // The start commands here set nothing; the 1 comes from the built-in script that ran in their
    // place.
    EXPECT_EQ(val("int_coppa"), 1);
}

TEST_F(PrivacyTest, AGotoToThePopupBeingBuiltIsCapped) {
    auto& c = make();
    // ctrl_loop runs its goto while popup_a is being built, which builds popup_a again and meets
    // the same goto. The cap on nesting ends this, and a popup is still shown afterwards.
    apply("popup_group:{ popup_a:{ ctrl_loop:{onStart:'goto=popup_a;'} txt_a:{text:'A'} } }");
    EXPECT_TRUE(log_.contains("nested deeper than 4"));
    EXPECT_TRUE(c.popupShown());
}

TEST_F(PrivacyTest, ThePopupsAreScaledFromTheUnscaledContainerEachTime) {
    auto& c = make();
    apply("int_a:'1'");
    double once = c.curPopUp()->scaleY();
    EXPECT_NEAR(once, 1.19, 1e-9);
    // The two 768s cancel, leaving 1.19 * 1280 / 1365, about 1.116, so the popups are narrowed
    // across while the height keeps the full 1.19.
    EXPECT_NEAR(c.curPopUp()->scaleX(), 1.19 * (1280.0 / 768.0) / (1365.0 / 768.0), 1e-9);
    apply("int_a:'1'");
    // Scaling on top of the earlier result would give 1.19 * 1.19 = 1.4161 here.
    EXPECT_NEAR(c.curPopUp()->scaleY(), once, 1e-9) << "a second script does not grow the popups";
}

TEST_F(PrivacyTest, CommandsAfterAGotoRunOnTheNewPopupAndPerFrameTextsRun) {
    auto& c = make();
    apply("popup_group:{ popup_a:{ ctrl_c:{onStart:'ctrl_c.onEf=cmd_goto=popup_b;'} } "
          "popup_b:{ txt_b:{text:'B'} ctrl_d:{onPress:'goto=popup_a; txt_b.x=5;'} } }",
          0);
    // onEf belongs to VobEf, so the cast must succeed before the text is read through it.
    auto first = std::dynamic_pointer_cast<game::privacy::VobEf>(c.element("ctrl_c"));
    ASSERT_TRUE(first);
    // The cmd_ prefix is gone and the stored text ends in ';', without which a goto would not run.
    EXPECT_EQ(*first->onEf(), "goto=popup_b;");
    // The single frame runs the onEf text, and its goto replaces popup_a.
    driver_->runFrames(1);
    EXPECT_TRUE(c.element("txt_b"));
    EXPECT_FALSE(c.element("ctrl_c"));
    // The two are txt_b and ctrl_d; a third child would be a leftover of popup_a.
    EXPECT_EQ(c.curPopUp()->numChildren(), 2) << "after a popup change only the new popup's elements";
}

}  // namespace
}  // namespace privacytest
