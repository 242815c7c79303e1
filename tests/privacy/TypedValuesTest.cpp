// The typed global values: conversions by prefix on writing and reading, the null rules, the two
// unconverted writes, and the store "vobEU" they round-trip through.
#include <cmath>

#include "privacy/PrivacyFixture.h"

namespace privacytest {
namespace {

struct Conversion {
    const char* name;
    rt::Value written;
    rt::Value read;  // nan: NaN
    bool nan = false;
};

TEST_F(PrivacyTest, WritesAndReadsConvertByPrefix) {
    const Conversion table[] = {
        {"int_agree", "null", nullptr},
        {"int_agree", nullptr, nullptr},
        {"int_age", "12.9", 12},
        {"int_age", "-12.9", -12},
        {"int_age", "letters", 0},
        {"int_age", "0x1F", 31},
        {"int_age", true, 1},
        {"int_age", false, 0},
        {"int_age", 4294967297.0, 1},
        {"int_age", 2147483648.0, -2147483647 - 1},
        {"num_x", "letters", nullptr, true},
        {"num_x", "2.5", 2.5},
        {"bol_x", 0, false},
        {"bol_x", "false", true},
        {"bol_x", "", false},
        {"str_x", 2.5, "2.5"},
        {"str_x", 3, "3"},
        {"str_x", true, "true"},
        {"str_x", "a b", "a b"},
        {"str_x", "null", nullptr},
    };
    auto& c = make();
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.name) + " := " + row.written.dump());
        c.setVal(row.name, row.written);
        rt::Value got = c.getVal(row.name);
        if (row.nan) {
            ASSERT_TRUE(got.is_number());
            EXPECT_TRUE(std::isnan(got.get<double>()));
        } else {
            EXPECT_EQ(got, row.read);
        }
    }
}

TEST_F(PrivacyTest, UntypedNamesAreNeverStored) {
    auto& c = make();
    for (const char* name : {"agree", "foo_bar", "int", "INT_x", ""}) {
        c.setVal(name, 1);
        EXPECT_TRUE(c.getVal(name).is_null()) << name;
        EXPECT_FALSE(c.dicVal().contains(name)) << name;
    }
}

// The table is saved at goto=game, kept with the script of the first run, and read back by the
// next controller; a change after the first save is part of the stored table.
TEST_F(PrivacyTest, TableAndScriptRoundTripThroughTheStore) {
    auto& c = make(true);
    const std::string script = "onStart:'int_age=12; str_country=str_EU; num_r=2.5; bol_b=true; goto=game;'";
    apply(script);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(c.getVal("int_callback"), 1) << "unset before goto=game: a report becomes due";
    c.setVal("int_iba", 0);  // after the first save, without another
    c.flushStore();

    // What is on disk, as a restart reads it.
    rt::storage::resetForTests();
    auto store = rt::SharedObject::getLocal("vobEU");
    EXPECT_EQ(store->data()["defaultSettingsData"], script);
    EXPECT_EQ(store->data()["level"]["int_iba"], 0);
    EXPECT_EQ(store->data()["level"]["str_country"], "EU");

    root_->removeChild(ctrl_);
    auto& again = make(true);
    EXPECT_EQ(again.defaultSettingsData, script);
    EXPECT_EQ(again.getVal("int_age"), 12);
    EXPECT_EQ(again.getVal("num_r"), 2.5);
    EXPECT_EQ(again.getVal("bol_b"), true);
    EXPECT_EQ(again.getVal("int_iba"), 0);
}

TEST_F(PrivacyTest, ADamagedStoreLosesNothingElseAndStartsClean) {
    auto store = rt::SharedObject::getLocal("vobEU");
    store->data()["level"] = "not a table";
    store->data()["defaultSettingsData"] = 7;
    ASSERT_TRUE(store->flush());
    rt::storage::resetForTests();
    auto& c = make(true);
    EXPECT_EQ(c.defaultSettingsData, CtrlEU::kBuiltInScript);
    EXPECT_TRUE(c.getVal("int_agree").is_null());
    EXPECT_TRUE(log_.contains("[CtrlEU] the stored table is not a table"));
}

}  // namespace
}  // namespace privacytest
